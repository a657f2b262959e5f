#include "document/network_file.h"

#include <cstdio>
#include <functional>

#include "document/native_text.h"
#include "document/sbml_writer.h"
#include "document/ssa_writer.h"
#include "platform/platform.h"

namespace {
// The writer answers false when it refused to write (and said why).
bool write_safely(const std::string &path, const std::function<bool(std::FILE *)> &writer) {
  platform::SafeFile file(path);
  if (!file.ok()) return false;
  const bool written = writer(file.file());
  // A write that failed on the way (a full disk) leaves its mark on the stream only.
  if (!written || std::ferror(file.file())) {
    file.abandon();
    return false;
  }
  return file.commit();
}
}  // namespace

bool save_native_file(Network &net, const std::string &path) {
  return write_safely(path, [&net](std::FILE *file) {
    save_network_text(file, net);
    return true;
  });
}

bool save_sbml_file(Network &net, const std::string &path, const std::string &model_id) {
  return write_safely(path, [&](std::FILE *file) {
    save_sbml(net, file, model_id.c_str());
    return true;
  });
}

bool save_ssa_file(Network &net, const std::string &path, std::uint32_t duration,
                   const char *multi_conc_name) {
  return write_safely(path, [&](std::FILE *file) { return save_ssa(net, file, duration, multi_conc_name); });
}

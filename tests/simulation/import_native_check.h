// An independent reading of the native network text that the model import writes: the header, the
// "[S" and "[A" records and their labels in the label syntax, with every rule of the format that the
// editor's reader enforces checked here (node count, unique ids, arc ends present before the arc).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

struct CheckedLabel {
  // The characters as the label reader gives them back.
  std::string text;
  // Anything beyond plain characters: tags, scripts, groups, elements, comments, skipped bytes.
  std::vector<std::string> structure;
};

struct CheckedNode {
  long id = 0;
  long arcs = 0;
  double x = 0, y = 0;
  std::string colour, background;
  long type = 0;
  CheckedLabel label;
  std::string second;
  std::string flags;
  std::string user_data;
};

struct CheckedArc {
  long id = 0;
  std::string colour;
  long type = 0, thickness = 0;
  long source = 0, destination = 0;
  CheckedLabel label, second;
  std::string stoichiometry;
};

struct CheckedNetwork {
  // Empty when the text holds together; else what is wrong with it.
  std::string error;
  std::string version;
  long header_nodes = -1;
  std::vector<CheckedNode> nodes;
  std::vector<CheckedArc> arcs;
  std::map<long, const CheckedNode *> node_by_id;

  const CheckedNode *node(long id) const {
    auto it = node_by_id.find(id);
    return it == node_by_id.end() ? nullptr : it->second;
  }
  const CheckedNode *node_named(const std::string &name) const {
    for (const CheckedNode &n : nodes)
      if (n.label.text == name && n.type == 13) return &n;
    return nullptr;
  }
};

class NativeTextChecker {
 public:
  explicit NativeTextChecker(const std::string &text) : s_(text) {}

  CheckedNetwork read() {
    CheckedNetwork net;
    const std::string head = "# Plexa: ";
    if (s_.compare(0, head.size(), head) != 0) return fail(net, "no header line");
    pos_ = head.size();
    std::size_t eol = s_.find('\n', pos_);
    if (eol == std::string::npos) return fail(net, "header line not ended");
    net.version = s_.substr(pos_, eol - pos_);
    pos_ = eol + 1;
    if (!literal("[N")) return fail(net, "no network record");
    long fields[5];
    for (long &f : fields) {
      if (!integer(f)) return fail(net, "bad network record head");
      if (s_[pos_] == ' ') ++pos_;
    }
    net.header_nodes = fields[0];
    if (fields[1] != 0) return fail(net, "compartments in an imported network");
    for (;;) {
      while (pos_ < s_.size() && (s_[pos_] == '\n' || s_[pos_] == ' ')) ++pos_;
      if (pos_ >= s_.size()) return fail(net, "text ends inside the network record");
      if (literal("[S")) {
        CheckedNode n;
        if (!node(n)) return fail(net, "bad node record near " + std::to_string(pos_));
        if (net.node_by_id.count(n.id) || arc_ids_.count(n.id))
          return fail(net, "duplicated id " + std::to_string(n.id));
        net.nodes.push_back(n);
        net.node_by_id[n.id] = nullptr;
      } else if (literal("[A")) {
        CheckedArc a;
        if (!arc(a)) return fail(net, "bad arc record near " + std::to_string(pos_));
        if (net.node_by_id.count(a.id) || arc_ids_.count(a.id))
          return fail(net, "duplicated id " + std::to_string(a.id));
        if (!net.node_by_id.count(a.source))
          return fail(net, "arc " + std::to_string(a.id) + ": unknown source " + std::to_string(a.source));
        if (!net.node_by_id.count(a.destination) && !arc_ids_.count(a.destination))
          return fail(
              net, "arc " + std::to_string(a.id) + ": unknown destination " + std::to_string(a.destination));
        arc_ids_[a.id] = true;
        net.arcs.push_back(a);
      } else if (s_[pos_] == ']') {
        ++pos_;
        break;
      } else {
        return fail(net, "unexpected text at " + std::to_string(pos_));
      }
    }
    if (s_.compare(pos_, std::string::npos, "\n") != 0) return fail(net, "text after the network record");
    for (const CheckedNode &n : net.nodes) net.node_by_id[n.id] = &n;
    if (net.header_nodes != static_cast<long>(net.nodes.size()))
      return fail(net, "header counts " + std::to_string(net.header_nodes) + " nodes, " +
                           std::to_string(net.nodes.size()) + " written");
    return net;
  }

 private:
  CheckedNetwork &fail(CheckedNetwork &net, const std::string &why) {
    net.error = why;
    return net;
  }

  bool literal(const char *text) {
    std::string t(text);
    if (s_.compare(pos_, t.size(), t) != 0) return false;
    pos_ += t.size();
    return true;
  }

  bool integer(long &value) {
    const char *start = s_.c_str() + pos_;
    char *end = nullptr;
    value = std::strtol(start, &end, 10);
    if (end == start) return false;
    pos_ += static_cast<std::size_t>(end - start);
    return true;
  }

  bool number(double &value) {
    const char *start = s_.c_str() + pos_;
    char *end = nullptr;
    value = std::strtod(start, &end);
    if (end == start) return false;
    pos_ += static_cast<std::size_t>(end - start);
    return true;
  }

  bool word(std::string &out) {
    std::size_t end = s_.find(' ', pos_);
    if (end == std::string::npos) return false;
    out = s_.substr(pos_, end - pos_);
    pos_ = end;
    return true;
  }

  bool blank() {
    if (s_[pos_] != ' ') return false;
    ++pos_;
    return true;
  }

  // A braced label line, read as the label syntax reads it.
  bool label(CheckedLabel &out) {
    if (s_[pos_] != '{') return false;
    ++pos_;
    return elements(out);
  }

  bool elements(CheckedLabel &out) {
    bool any = false;
    for (;;) {
      if (pos_ >= s_.size()) return false;
      unsigned char c = static_cast<unsigned char>(s_[pos_]);
      if (c == '}') {
        ++pos_;
        return true;
      }
      if (c == '<') {
        std::size_t close = s_.find('>', pos_);
        if (close == std::string::npos) return false;
        out.structure.push_back(s_.substr(pos_, close + 1 - pos_));
        pos_ = close + 1;
        continue;
      }
      if ((c == '^' || c == '_') && any) {
        out.structure.push_back(std::string("script ") + static_cast<char>(c));
        ++pos_;
        continue;
      }
      if (c == '\t' || c == '\n' || c == '\r') {
        out.structure.push_back("skipped blank");
        ++pos_;
        continue;
      }
      if (c == '#') {
        out.structure.push_back("comment");
        std::size_t eol = s_.find('\n', pos_);
        if (eol == std::string::npos) return false;
        pos_ = eol + 1;
        continue;
      }
      if (c == '{') {
        out.structure.push_back("group");
        ++pos_;
        if (!elements(out)) return false;
        any = true;
        continue;
      }
      if (c == '[' && pos_ + 1 < s_.size() && std::string("EPN").find(s_[pos_ + 1]) != std::string::npos) {
        out.structure.push_back(std::string("element [") + s_[pos_ + 1]);
        return false;
      }
      if (c == '\\') {
        if (pos_ + 1 >= s_.size()) return false;
        out.text += s_[pos_ + 1];
        pos_ += 2;
      } else if ((c == 0xC2 || c == 0xC3) && pos_ + 1 < s_.size()) {
        out.text += static_cast<char>(static_cast<unsigned char>(s_[pos_ + 1]) + (c == 0xC3 ? 64 : 0));
        pos_ += 2;
      } else {
        out.text += static_cast<char>(c);
        ++pos_;
      }
      any = true;
    }
  }

  bool node(CheckedNode &n) {
    double x, y;
    if (!integer(n.id) || !blank() || !integer(n.arcs) || !blank() || !number(x) || !blank() || !number(y) ||
        !blank() || !word(n.colour) || !blank() || !word(n.background) || !blank() || !integer(n.type))
      return false;
    n.x = x;
    n.y = y;
    if (!label(n.label)) return false;
    if (s_[pos_] != '-') return false;
    ++pos_;
    for (const char *flag = "F.%;"; *flag; ++flag)
      if (s_[pos_] == *flag) n.flags += s_[pos_++];
    std::size_t close = s_.find(']', pos_);
    if (close == std::string::npos) return false;
    n.user_data = s_.substr(pos_, close - pos_);
    pos_ = close + 1;
    return true;
  }

  bool arc(CheckedArc &a) {
    if (!integer(a.id) || !blank() || !word(a.colour) || !blank() || !integer(a.type) || !blank() ||
        !integer(a.thickness) || !blank() || !integer(a.source) || !blank() || !integer(a.destination))
      return false;
    if (!label(a.label) || !label(a.second)) return false;
    std::size_t close = s_.find(']', pos_);
    if (close == std::string::npos) return false;
    a.stoichiometry = s_.substr(pos_, close - pos_);
    pos_ = close + 1;
    return true;
  }

  std::string s_;
  std::size_t pos_ = 0;
  std::map<long, bool> arc_ids_;
};

inline CheckedNetwork check_native_text(const std::string &text) { return NativeTextChecker(text).read(); }

#include "formula/form_creator.h"

#include <vector>

namespace {

bool isNameChar(unsigned char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
}

bool isQuote(unsigned char ch) { return ch == '\'' || ch == '"'; }

class Reader {
 public:
  explicit Reader(std::set<std::string> &variables)
      : variables_(variables), current_(std::make_unique<Operator>(kGroup)) {}

  std::unique_ptr<Operator> read(const std::string &text) {
    const std::size_t n = text.size();
    std::size_t pos = 0;
    bool quoteOpen = false;
    while (pos < n) {
      const unsigned char ch = static_cast<unsigned char>(text[pos]);
      if (isQuote(ch)) {
        quoteOpen = true;
        ++pos;
      } else if (isNameChar(ch)) {
        pos = readName(text, pos, quoteOpen);
        quoteOpen = false;
      } else if (ch == '(') {
        stack_.push_back(std::move(current_));
        current_ = std::make_unique<Operator>(kGroup);
        ++pos;
      } else if (ch == ')') {
        // A '!' left without operand is dropped; a closing parenthesis without an opening one is
        // ignored.
        while (danglingNot() && !stack_.empty()) closeOne();
        if (!stack_.empty()) closeOne();
        ++pos;
      } else if (ch == '+') {
        setOperator(kOr, kAnd);
        ++pos;
      } else if (ch == '.') {
        setOperator(kAnd, kOr);
        ++pos;
      } else if (ch == '!') {
        stack_.push_back(std::move(current_));
        current_ = std::make_unique<Operator>(Operator::NotTag{});
        ++pos;
      } else {
        ++pos;
      }
    }
    // Parentheses and negations still open at the end are closed as if the text had closed them.
    while (!stack_.empty()) closeOne();
    collapseGroups();
    // Operators without any name ("+", "!.") make no formula.
    if (names_ == 0) return std::make_unique<Operator>(kGroup);
    return std::move(current_);
  }

 private:
  // A quoted name runs from its first letter or digit to the next quote character, which ends it; a
  // quote that is never closed lets the name run to the end of the text.
  std::size_t readName(const std::string &text, std::size_t start, bool quoteOpen) {
    std::size_t end = start;
    std::size_t next = start;
    const std::size_t n = text.size();
    if (quoteOpen) {
      while (end < n && !isQuote(static_cast<unsigned char>(text[end]))) ++end;
      next = end < n ? end + 1 : end;
    } else {
      while (end < n && isNameChar(static_cast<unsigned char>(text[end]))) ++end;
      next = end;
    }
    const std::string name = text.substr(start, end - start);
    variables_.insert(name);
    ++names_;
    current_->addChild(std::make_unique<Operator>(name));
    attachNegations();
    return next;
  }

  // A negation that has its operand joins the node it was opened in, repeatedly for a chain.
  void attachNegations() {
    while (current_->type == kNot && !current_->children.empty() && !stack_.empty()) popInto();
  }

  bool danglingNot() const { return current_->type == kNot && current_->children.empty(); }

  void popInto() {
    std::unique_ptr<Operator> waiting = std::move(stack_.back());
    stack_.pop_back();
    waiting->addChild(std::move(current_));
    current_ = std::move(waiting);
  }

  // Replaces a closed group by its first operand (a group takes its operator from the first '+' or
  // '.' inside it, so a group still open here has at most one meaningful operand).
  void collapseGroups() {
    while (current_->type == kGroup && !current_->children.empty()) {
      std::unique_ptr<Operator> first = current_->takeChild(0);
      current_ = std::move(first);
    }
  }

  void closeOne() {
    collapseGroups();
    const bool empty = current_->children.empty() && current_->type != kVariable;
    if (empty) {
      // "()" or a '!' without operand adds nothing to the node it was opened in.
      current_ = std::move(stack_.back());
      stack_.pop_back();
    } else {
      popInto();
    }
    attachNegations();
  }

  void setOperator(std::int32_t type, std::int32_t wrapped) {
    // An operator with nothing before it only names the node's operator.
    if (current_->type == wrapped && !current_->children.empty()) {
      auto group = std::make_unique<Operator>(kGroup);
      group->addChild(std::move(current_));
      current_ = std::move(group);
    }
    current_->type = type;
  }

  std::set<std::string> &variables_;
  std::unique_ptr<Operator> current_;
  std::vector<std::unique_ptr<Operator>> stack_;
  int names_ = 0;
};

}  // namespace

std::unique_ptr<Operator> FormCreator::parse(const std::string &text) {
  Reader reader(variables);
  return reader.read(text);
}

#pragma once
// Log lines as the tests compare them: without the date and time in front of the message.

#include <string>
#include <vector>

namespace vw::testing {

// The message of a stamped line: what follows the first "> " (the whole line when it has none).
inline std::string MessageOf(const std::string& line) {
  const std::size_t mark = line.find("> ");
  return mark == std::string::npos ? line : line.substr(mark + 2);
}

inline std::vector<std::string> Unstamped(const std::vector<std::string>& lines) {
  std::vector<std::string> messages;
  messages.reserve(lines.size());
  for (const std::string& line : lines) messages.push_back(MessageOf(line));
  return messages;
}

}  // namespace vw::testing

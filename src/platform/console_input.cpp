// Placeholder until the entry reader lands: the line is edited for real, its value read crudely.
#include <cstdlib>
#include <string>

#include "platform/console.h"

std::string Console::InputText(std::string_view prompt) {
  return EditLine(prompt);
}

float Console::InputNumber(std::string_view prompt) {
  return std::strtof(EditLine(prompt).c_str(), nullptr);
}

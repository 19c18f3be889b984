#pragma once
// The style sheet of the report's page: one column that narrows to a phone's
// width (tables scroll sideways within it, pictures scale down), and the
// page printed on A4.

#include <string_view>

namespace tools {

// The rules, for the page's <style> element. Every section's heading has a
// bar of one colour before it, on screen and on paper: what a reader's eye
// finds each section by.
[[nodiscard]] std::string_view page_style();

}  // namespace tools

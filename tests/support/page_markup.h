#pragma once
// The markup of an HTML page that the report writes, read strictly: the
// form the page keeps so that any parser reads it alike. Every element is
// closed in order (a void element needs no end tag; within svg an element
// may close itself with "/>"), every attribute value is in double quotes,
// text holds no '<' and no '&' that does not begin a character reference,
// the style element holds no "</", and no id is given twice. And the page's
// downloads, by their file names.

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

struct PageMarkup {
  std::vector<std::string> errors;     // empty for a page in that form
  std::vector<std::string> ids;        // in the order of the page
  std::vector<std::string> elements;   // every start tag's name, in order
  std::map<std::string, std::string> downloads;  // download name -> href
};

inline PageMarkup read_markup(const std::string& html) {
  PageMarkup markup;
  std::vector<std::string> open;
  std::set<std::string> seen;
  const std::set<std::string> void_elements = {"meta", "br", "wbr", "hr", "img", "input", "link"};
  const auto error = [&](std::size_t at, const std::string& what) {
    markup.errors.push_back("at byte " + std::to_string(at) + ": " + what);
  };
  const auto reference_at = [&](std::size_t at) {  // "&name;" or "&#digits;"
    std::size_t k = at + 1;
    const bool numeric = k < html.size() && html[k] == '#';
    if (numeric) ++k;
    const std::size_t start = k;
    while (k < html.size() && (numeric ? std::isdigit(static_cast<unsigned char>(html[k]))
                                       : std::isalnum(static_cast<unsigned char>(html[k])))) {
      ++k;
    }
    return k > start && k < html.size() && html[k] == ';';
  };
  const std::string doctype = "<!DOCTYPE html>\n";
  if (html.compare(0, doctype.size(), doctype) != 0) error(0, "no <!DOCTYPE html> first");
  std::size_t at = html.compare(0, doctype.size(), doctype) == 0 ? doctype.size() : 0;
  while (at < html.size()) {
    const std::size_t lt = html.find('<', at);
    for (std::size_t k = at; k < std::min(lt, html.size()); ++k) {
      if (html[k] == '&' && !reference_at(k)) error(k, "a bare '&' in text");
    }
    if (lt == std::string::npos) break;
    if (html.compare(lt, 2, "</") == 0) {
      const std::size_t gt = html.find('>', lt);
      const std::string name = html.substr(lt + 2, gt - lt - 2);
      if (open.empty() || open.back() != name) {
        error(lt, "</" + name + "> closes " + (open.empty() ? std::string("nothing") : "<" + open.back() + ">"));
        return markup;
      }
      open.pop_back();
      at = gt + 1;
      continue;
    }
    std::size_t k = lt + 1;
    while (k < html.size() && (std::isalnum(static_cast<unsigned char>(html[k])) || html[k] == '-')) ++k;
    const std::string name = html.substr(lt + 1, k - lt - 1);
    if (name.empty()) {
      error(lt, "a '<' that begins no tag");
      at = lt + 1;
      continue;
    }
    markup.elements.push_back(name);
    std::map<std::string, std::string> attributes;
    for (;;) {
      while (k < html.size() && html[k] == ' ') ++k;
      if (k >= html.size()) {
        error(lt, "<" + name + " never ends");
        return markup;
      }
      if (html[k] == '>' || html.compare(k, 2, "/>") == 0) break;
      const std::size_t equals = html.find('=', k);
      const std::string attribute = html.substr(k, equals - k);
      if (attribute.empty() || attribute.find_first_of(" <>\"/") != std::string::npos ||
          equals + 1 >= html.size() || html[equals + 1] != '"') {
        error(k, "an attribute of <" + name + "> not as name=\"value\"");
        return markup;
      }
      const std::size_t end = html.find('"', equals + 2);
      const std::string value = html.substr(equals + 2, end - equals - 2);
      if (value.find('<') != std::string::npos) error(k, attribute + " holds a '<'");
      for (std::size_t v = html.find('&', equals + 2); v < end; v = html.find('&', v + 1)) {
        if (!reference_at(v)) error(v, "a bare '&' in " + attribute);
      }
      if (attributes.count(attribute) != 0) error(k, "<" + name + "> has " + attribute + " twice");
      attributes[attribute] = value;
      k = end + 1;
    }
    const bool self_closed = html.compare(k, 2, "/>") == 0;
    const bool in_svg = name == "svg" || std::find(open.begin(), open.end(), "svg") != open.end();
    if (self_closed && !in_svg) error(lt, "<" + name + "/> outside svg");
    if (const auto id = attributes.find("id"); id != attributes.end()) {
      if (!seen.insert(id->second).second) error(lt, "the id " + id->second + " twice");
      markup.ids.push_back(id->second);
    }
    if (const auto download = attributes.find("download"); name == "a" && download != attributes.end()) {
      markup.downloads[download->second] = attributes["href"];
    }
    at = k + (self_closed ? 2 : 1);
    if (self_closed || void_elements.count(name) != 0) continue;
    if (name == "style") {
      const std::size_t end = html.find("</", at);
      if (html.compare(end, 8, "</style>") != 0) error(end, "the style holds \"</\"");
      at = end;
    }
    open.push_back(name);
  }
  if (!open.empty()) error(html.size(), "<" + open.back() + "> is never closed");
  return markup;
}

}  // namespace testsupport

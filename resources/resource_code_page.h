// Sets the code page of every resource in a compiled resource object (the
// COFF object windres makes from a .rc file). windres leaves the code page
// of its data entries 0, while the plug-ins' resources carry 1252, and the
// linker keeps what the object says.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace knotwell::pipl {

// Empty on success, else what is wrong with the object; `object` is then
// unchanged.
std::string SetResourceCodePage(std::vector<std::uint8_t>& object, std::uint32_t code_page);

}  // namespace knotwell::pipl

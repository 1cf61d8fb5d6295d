// Setting and reading record properties by name as text: the seed file and the database
// both address the record tables' properties by their names.
#pragma once

#include <string>

class TPersistentEx;

namespace dealersim {

// Parses Text by the property's kind; false for an unknown name or a malformed number.
bool SetPropText(TPersistentEx& Obj, const std::string& Name, const std::string& Text);

}  // namespace dealersim

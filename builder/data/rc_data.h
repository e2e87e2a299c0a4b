#pragma once
// Windows: the program's own resources of the type named "RT_RCDATA".
#include "core/bytes.h"

namespace tmb::data {

// The bytes of the resource; empty when there is none of that name. They stay mapped for the
// life of the program.
ByteView rcData(const wchar_t* name);

}  // namespace tmb::data

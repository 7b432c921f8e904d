#pragma once
// Inside the port layer: the registered window classes.
#include "platform/win32/user32.h"

namespace port::detail {

// The window procedure of a registered class, or nullptr.
WNDPROC classProcedure(const char* className);
void forgetClasses();

} // namespace port::detail

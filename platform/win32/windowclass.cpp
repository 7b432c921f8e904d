// Window classes.
#include <string>
#include <vector>

#include "platform/win32/windowclass.h"
#include "platform/win32/windowtable.h"

namespace port::detail {
namespace {

// A registered class: its name, copied into the string, and its window procedure.
struct ClassRecord {
  std::string name;
  WNDPROC procedure = nullptr;
};

// Kept in registration order and searched linearly; RegisterClassA keeps at most one record per
// name.
std::vector<ClassRecord> classes;
// Atoms of registered classes start here, as the platform's do.
constexpr ATOM FirstClassAtom = 0xC000;
// Advances on each successful registration and is not reset by forgetClasses, so atoms keep
// climbing across runs in one process.
ATOM nextAtom = FirstClassAtom;

// Exact, case-sensitive match on the name; a null name finds nothing.
ClassRecord* findClass(const char* name) {
  if (!name) return nullptr;
  for (ClassRecord& c : classes)
    if (c.name == name) return &c;
  return nullptr;
}

} // namespace

WNDPROC classProcedure(const char* className) {
  ClassRecord* c = findClass(className);
  return c ? c->procedure : nullptr;
}

void forgetClasses() { classes.clear(); }

} // namespace port::detail

using namespace port::detail;

ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass) {
  if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) return 0;
  // A name already registered yields 0, as a missing name or procedure does above.
  if (findClass(windowClass->lpszClassName)) return 0;
  classes.push_back({windowClass->lpszClassName, windowClass->lpfnWndProc});
  return nextAtom++;
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE) {
  ClassRecord* c = findClass(className);
  if (!c) return FALSE;
  WindowRecord* w = liveWindow();
  // The live window's stored class name is compared with the given one, so a class in use stays
  // registered.
  if (w && w->className == className) return FALSE; // a window of the class still exists
  // The vector index comes from the record's offset from the first element.
  classes.erase(classes.begin() + (c - classes.data()));
  return TRUE;
}

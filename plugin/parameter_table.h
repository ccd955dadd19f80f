#pragma once

namespace ostrilon {

class IEditorDelegate;

// Defines the 354 parameters on the delegate's parameter objects: lanes 0 to
// 15 (their twelve settings, then their ten blocks), then "Link group" and
// "Output lane". The names are the keys of saved states and preset files.
// Notifies nobody: values reach the engine through the parameter reset that follows.
void DefineParameterTable(IEditorDelegate& delegate);

} // namespace ostrilon

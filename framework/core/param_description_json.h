#pragma once

#include <string>

namespace ostrilon {

class IParam;

// The framework's description of a parameter for a web editor, as JSON text:
// {"id":…, "name":"…", "type":"…", "min":…, "max":…, "default":…, "step":…,
// "rate":"control","displayType":0,"label":"…"}. "type" is left out for a
// parameter without a kind; the label is empty when the current value (cut to
// an integer) has a display text. Name and label are written as they are, so
// they must need no escaping.
std::string ParamDescriptionJson(int index, const IParam& param);

} // namespace ostrilon

#import "mac/objc_classes.h"

#include "mac/shared_mac_platform.h"

namespace ostrilon::mac {

const MacPlatform& SharedMacPlatform()
{
  static const MacPlatform platform{SharedMacWebKit(), SharedMacViews(), SharedMacWorkspace()};
  return platform;
}

} // namespace ostrilon::mac

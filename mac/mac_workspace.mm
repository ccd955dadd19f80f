#import "mac/objc_classes.h"

#include <chrono>
#include <stdexcept>

namespace ostrilon::mac {

namespace {

class MacWorkspace final : public IMacWorkspace
{
public:
  void OpenUrl(const std::string& url) override
  {
    NSURL* address = [NSURL URLWithString:ToNSString(url)];
    if (address)
      [[NSWorkspace sharedWorkspace] openURL:address];
  }

  void Log(const std::string& line) override { NSLog(@"%@", ToNSString(line)); }

  void SetPasteboardString(const std::string& text) override
  {
    NSPasteboard* pasteboard = [NSPasteboard generalPasteboard];
    [pasteboard clearContents];
    [pasteboard setString:ToNSString(text) forType:NSPasteboardTypeString];
  }

  std::string TemporaryDirectory() override { return Utf8(NSTemporaryDirectory()); }

  std::string NewUuid() override { return Utf8([[NSUUID UUID] UUIDString]); }

  void CreateDirectories(const std::string& path) override
  {
    NSError* error = nil;
    BOOL created = NO;
    std::string exception;
    @try
    {
      created = [[NSFileManager defaultManager] createDirectoryAtURL:[NSURL fileURLWithPath:ToNSString(path) isDirectory:YES]
                                         withIntermediateDirectories:YES
                                                          attributes:nil
                                                               error:&error];
    }
    @catch (NSException* caught)
    {
      exception = Utf8([caught reason]);
    }
    if (!exception.empty())
      throw std::runtime_error(exception);
    if (!created)
      throw std::runtime_error(error ? Utf8([error localizedDescription]) : "the folder could not be created");
  }

  std::string ProcessName() override { return Utf8([[NSProcessInfo processInfo] processName]); }

  int ProcessId() override { return [[NSProcessInfo processInfo] processIdentifier]; }

  std::string OperatingSystemVersion() override
  {
    return Utf8([[NSProcessInfo processInfo] operatingSystemVersionString]);
  }

  int64_t SteadyMilliseconds() override
  {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
};

} // namespace

IMacWorkspace& SharedMacWorkspace()
{
  static MacWorkspace workspace;
  return workspace;
}

} // namespace ostrilon::mac

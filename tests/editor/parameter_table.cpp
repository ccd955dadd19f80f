// Prints the parameter table the plug-in sends to its page (the "params"
// message), as JSON on one line, so that the editor's tests can hold the
// page's own ids and placeholder metadata against it. The plug-in runs in the
// headless host with its editor open in a recording web view, in a data
// folder of its own.
#include "tests/support/editor_session.h"
#include "tests/support/scoped_data_home.h"

#include <iostream>

int main()
{
  using namespace ostrilon::test;
  ScopedDataHome home;
  EditorSession session;
  session.OpenAndLoad();
  // The page gets the framework's description first and then the plug-in's
  // table, both with id "params": the table is the one whose entries carry
  // the current value.
  for (const PageCall& call : session.TakeCalls())
  {
    if (call.mKind == PageCall::kArbitrary && call.Id() == "params" && !call.mJson["params"].empty() &&
        call.mJson["params"][0].contains("value"))
    {
      std::cout << call.mJson.dump() << "\n";
      return 0;
    }
  }
  std::cerr << "the plug-in sent its page no parameter table\n";
  return 1;
}

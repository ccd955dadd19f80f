#include "plugin_session.h"

namespace ostrilon {
namespace {

TEST(EditorDocumentLoading, LoadingADocumentTakesTheEditorOutOfTheLiveState)
{
  PluginSession session;
  VaskorOstrilon& plugin = session.Plugin();
  plugin.mEditorOpen.store(true);
  plugin.LoadEditorDocument();
  EXPECT_FALSE(plugin.mEditorOpen.load());
  plugin.LoadEditorDocument();
  EXPECT_FALSE(plugin.mEditorOpen.load());
}

} // namespace
} // namespace ostrilon

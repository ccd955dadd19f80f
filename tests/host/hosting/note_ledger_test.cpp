/*
 * Feeds short MIDI sequences to a NoteLedger and counts the breaches it records. The ledger is
 * told how many voices of one note may sound at once, and notes are told apart by channel as well
 * as by number.
 */
#include "host/hosting/note_ledger.h"

#include <gtest/gtest.h>

namespace ostrilon {
namespace {

TEST(NoteLedger, RecordsEveryBreachOfTheNoteRules)
{
  struct Case
  {
    const char* mWhat;
    std::vector<TimedMidi> mMessages;
    bool mStopAtEnd;
    size_t mBreaches;
    int mVoices;
  };
  // A message is time, status byte and two data bytes; 0x9n is a note-on and 0x8n a note-off on
  // channel n.
  const Case cases[] = {
    {"on then off", {{0, 0x90, 60, 100}, {10, 0x80, 60, 0}}, true, 0, 1},
    {"velocity 0 ends a note", {{0, 0x91, 60, 100}, {10, 0x91, 60, 0}}, true, 0, 1},
    {"off without on", {{0, 0x80, 60, 0}}, false, 1, 1},
    {"second on of a sounding note", {{0, 0x90, 60, 100}, {5, 0x90, 60, 100}, {9, 0x80, 60, 0}}, false, 1, 1},
    {"same note on two channels", {{0, 0x90, 60, 100}, {0, 0x91, 60, 100}}, false, 0, 1},
    {"left sounding at a stop", {{0, 0x90, 60, 100}, {0, 0x92, 61, 100}}, true, 2, 1},
    {"controllers are no notes", {{0, 0xB0, 7, 100}}, true, 0, 1},
    {"two voices of one note, each ended",
     {{0, 0x90, 60, 100}, {1, 0x90, 60, 90}, {5, 0x80, 60, 0}, {9, 0x80, 60, 0}}, true, 0, 2},
    {"third voice of one note", {{0, 0x90, 60, 100}, {1, 0x90, 60, 90}, {2, 0x90, 60, 80}}, false, 1, 2},
    {"one of two voices left sounding", {{0, 0x90, 60, 100}, {1, 0x90, 60, 90}, {5, 0x80, 60, 0}}, true, 1, 2},
    {"more note-offs than voices sounding", {{0, 0x90, 60, 100}, {5, 0x80, 60, 0}, {6, 0x80, 60, 0}}, false, 1, 2},
  };
  for (const Case& c : cases)
  {
    NoteLedger ledger(c.mVoices);
    for (const TimedMidi& message : c.mMessages)
      ledger.Feed(message);
    // Only a stop makes a sounding note a breach, one for each voice left: two held notes give 2.
    if (c.mStopAtEnd)
      ledger.ExpectNothingSounding(100);
    EXPECT_EQ(ledger.Violations().size(), c.mBreaches) << c.mWhat;
    EXPECT_EQ(ledger.Holds(), c.mBreaches == 0) << c.mWhat;
  }
}

} // namespace
} // namespace ostrilon

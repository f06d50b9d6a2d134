// Keeps the history file up to date while the window runs, so that a run's entries outlive a
// session that ends without closing the window (a logout's signal, a lost display, a kill).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "history/history.h"

// How long the saver gathers a burst of entries before it saves them together.
inline constexpr std::chrono::milliseconds kHistorySaveDelay{300};

// Where a test stands in for the clock and watches the background saves: each runs on the
// saver's thread with no lock held. Unset, the saver waits its delay and watches nothing.
struct HistorySaverHooks {
  std::function<void()> Gather;                          // in place of the delay; the save follows
  std::function<void(const HistoryList& batch)> Saving;  // before a background save writes batch
  std::function<void(SaveResult)> Saved;                 // after it, with what it gave
};

// Each addition reaches the file within about kHistorySaveDelay plus one save, by the same
// read-merge-replace as closing, on a thread of its own: the key that entered it never waits for
// the disk. A save that fails meanwhile says nothing; its additions stay pending and go with the
// next addition's save, or with Flush, which reports.
class HistorySaver {
 public:
  explicit HistorySaver(HistoryPlace place, std::chrono::milliseconds delay = kHistorySaveDelay,
                        HistorySaverHooks hooks = {});
  HistorySaver(const HistorySaver&) = delete;
  HistorySaver& operator=(const HistorySaver&) = delete;
  // Waits for a save under way; what is still pending is lost unless Flush ran first.
  ~HistorySaver();

  // An entry that went into the list; returns at once.
  void Add(std::string text);

  // Saves what is pending now on the calling thread, after any save under way, and says how it
  // went: what closing the window or ending on a signal reports. kNothingToSave when every
  // addition is in the file already.
  CloseOutcome Flush();

  std::size_t Pending() const;
  const HistoryPlace& Place() const { return Where; }

 private:
  void Run();
  bool GatherBurst(std::unique_lock<std::mutex>& lock);  // true when the saver is to stop
  CloseOutcome SavePending(bool background);              // with SaveMutex held

  const HistoryPlace Where;
  const std::chrono::milliseconds Delay;
  const HistorySaverHooks Hooks;
  mutable std::mutex StateMutex;  // guards the fields below
  std::condition_variable Wake;
  HistoryList Additions;          // oldest first, not yet in the file
  std::size_t FailedAt = 0;       // the pending count when a background save last failed
  bool Stopping = false;
  std::mutex SaveMutex;           // one save at a time within the process
  std::thread Worker;
};

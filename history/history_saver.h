// Keeps the history file up to date while the window runs, so that a run's entries outlive a
// session that ends without closing the window (a logout's signal, a lost display, a kill).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

#include "history/history.h"

// How long the saver gathers a burst of entries before it saves them together.
inline constexpr std::chrono::milliseconds kHistorySaveDelay{300};

// Each addition reaches the file within about kHistorySaveDelay plus one save, by the same
// read-merge-replace as closing, on a thread of its own: the key that entered it never waits for
// the disk. A save that fails meanwhile says nothing; its additions stay pending and go with the
// next addition's save, or with Flush, which reports.
class HistorySaver {
 public:
  explicit HistorySaver(HistoryPlace place, std::chrono::milliseconds delay = kHistorySaveDelay);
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
  CloseOutcome SavePending();  // with SaveMutex held

  const HistoryPlace Where;
  const std::chrono::milliseconds Delay;
  mutable std::mutex StateMutex;  // guards the fields below
  std::condition_variable Wake;
  HistoryList Additions;          // oldest first, not yet in the file
  std::size_t FailedAt = 0;       // the pending count when a background save last failed
  bool Stopping = false;
  std::mutex SaveMutex;           // one save at a time within the process
  std::thread Worker;
};

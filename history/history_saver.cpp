// The history's background saves: gathered, saved on their own thread, flushed on demand.
#include "history/history_saver.h"

#include <utility>

HistorySaver::HistorySaver(HistoryPlace place, std::chrono::milliseconds delay)
    : Where(std::move(place)), Delay(delay), Worker([this] { Run(); }) {}

HistorySaver::~HistorySaver() {
  {
    const std::lock_guard lock(StateMutex);
    Stopping = true;
  }
  Wake.notify_all();
  Worker.join();
}

void HistorySaver::Add(std::string text) {
  {
    const std::lock_guard lock(StateMutex);
    Additions.push_back(std::move(text));
  }
  Wake.notify_all();
}

std::size_t HistorySaver::Pending() const {
  const std::lock_guard lock(StateMutex);
  return Additions.size();
}

CloseOutcome HistorySaver::Flush() {
  const std::lock_guard saving(SaveMutex);
  return SavePending();
}

CloseOutcome HistorySaver::SavePending() {
  HistoryList batch;
  {
    const std::lock_guard lock(StateMutex);
    batch = Additions;
  }
  const CloseOutcome outcome = SaveAdditions(batch, Where);
  const std::lock_guard lock(StateMutex);
  if (outcome.Result == SaveResult::kSaved) {
    // Entries added while the file was written stay pending, behind the ones now saved.
    Additions.erase(Additions.begin(), Additions.begin() + static_cast<std::ptrdiff_t>(batch.size()));
    FailedAt = 0;
  } else if (outcome.Result != SaveResult::kNothingToSave) {
    FailedAt = Additions.size();
  }
  return outcome;
}

void HistorySaver::Run() {
  std::unique_lock lock(StateMutex);
  for (;;) {
    // A failed save is tried again only with a new entry: a file that cannot be written now
    // is not hammered every second; closing tries once more and tells the user.
    Wake.wait(lock, [this] { return Stopping || Additions.size() > FailedAt; });
    if (Stopping) return;
    // The rest of a burst joins this save.
    if (Wake.wait_for(lock, Delay, [this] { return Stopping; })) return;
    lock.unlock();
    {
      const std::lock_guard saving(SaveMutex);
      SavePending();
    }
    lock.lock();
  }
}

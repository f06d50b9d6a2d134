// The history's background saves: gathered, saved on their own thread, flushed on demand.
#include "history/history_saver.h"

#include <utility>

HistorySaver::HistorySaver(HistoryPlace place, std::chrono::milliseconds delay,
                           HistorySaverHooks hooks)
    : Where(std::move(place)), Delay(delay), Hooks(std::move(hooks)), Worker([this] { Run(); }) {}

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
  return SavePending(false);
}

CloseOutcome HistorySaver::SavePending(bool background) {
  HistoryList batch;
  {
    const std::lock_guard lock(StateMutex);
    batch = Additions;
  }
  if (background && Hooks.Saving) Hooks.Saving(batch);
  const CloseOutcome outcome = SaveAdditions(batch, Where);
  {
    const std::lock_guard lock(StateMutex);
    if (outcome.Result == SaveResult::kSaved) {
      // Entries added while the file was written stay pending, behind the ones now saved.
      Additions.erase(Additions.begin(),
                      Additions.begin() + static_cast<std::ptrdiff_t>(batch.size()));
      FailedAt = 0;
    } else if (outcome.Result != SaveResult::kNothingToSave) {
      FailedAt = Additions.size();
    }
  }
  // Seen only once the state shows the outcome, so that a test's next entry counts as new.
  if (background && Hooks.Saved) Hooks.Saved(outcome.Result);
  return outcome;
}

void HistorySaver::Run() {
  std::unique_lock lock(StateMutex);
  for (;;) {
    // A failed save is tried again only with a new entry: a file that cannot be written now
    // is not hammered every second; closing tries once more and tells the user.
    Wake.wait(lock, [this] { return Stopping || Additions.size() > FailedAt; });
    if (Stopping) return;
    if (GatherBurst(lock)) return;
    lock.unlock();
    {
      const std::lock_guard saving(SaveMutex);
      SavePending(true);
    }
    lock.lock();
  }
}

// The rest of a burst joins this save.
bool HistorySaver::GatherBurst(std::unique_lock<std::mutex>& lock) {
  if (!Hooks.Gather) return Wake.wait_for(lock, Delay, [this] { return Stopping; });
  lock.unlock();
  Hooks.Gather();
  lock.lock();
  return Stopping;
}

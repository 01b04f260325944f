/*
 * Keeps a virtual time that moves only inside SimClock's sleeps, and plays scripted keys and
 * records tones against it. Alarms run during a sleep, while due keys and key edges sit in sorted
 * lists until a poll collects them. A tone first sleeps until the one before it has ended, so
 * playing can move time as well.
 */
#include "platform/sim/sim_pc.h"

#include <algorithm>

#include "platform/key_edge_source.h"

namespace tonelark {

SimClock::SimClock(double start_of_day_seconds) : start_of_day_(start_of_day_seconds) {}

void SimClock::SleepUntil(double deadline) {
  while (!alarms_.empty() && alarms_.front().due <= deadline) {
    // Taken off the list before it runs, since the action may itself call At or sleep and so
    // change alarms_.
    Alarm alarm = std::move(alarms_.front());
    alarms_.erase(alarms_.begin());
    now_ = std::max(now_, alarm.due);
    alarm.action();
  }
  if (deadline > limit_) {
    throw SimTimeLimit();
  }
  now_ = std::max(now_, deadline);
}

void SimClock::SleepUntilKeyOr(double deadline) {
  // Looks again after a millisecond at most, so a scripted key due at any
  // time ends a wait within a millisecond of it; an edge ends it at its time.
  double until = std::min(deadline, now_ + 0.001);
  // A wake time equal to now_ must go too, or the wait would end at now_ each time and never
  // advance.
  std::erase_if(wakes_, [this](double t) { return t <= now_; });
  for (const double t : wakes_) {
    until = std::min(until, t);
  }
  SleepUntil(until);
}

void SimClock::At(double seconds, std::function<void()> action) {
  auto after = std::upper_bound(alarms_.begin(), alarms_.end(), seconds,
                                [](double t, const Alarm& alarm) { return t < alarm.due; });
  alarms_.insert(after, Alarm{seconds, std::move(action)});
}

std::vector<std::string> SplitKeys(std::string_view script) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < script.size(); ++i) {
    if (script[i] == '\0' && i + 1 < script.size()) {
      keys.emplace_back(script.substr(i, 2));
      ++i;
    } else {
      keys.emplace_back(1, script[i]);
    }
  }
  return keys;
}

void SimKeys::Type(std::string_view script) {
  for (std::string& k : SplitKeys(script)) {
    buffer_.push_back(std::move(k));
  }
}

void SimKeys::TypeAt(double seconds, std::string_view script) {
  for (std::string& k : SplitKeys(script)) {
    // The search passes equal times, so the keys of one script, which share a due time, stay in
    // typed order.
    auto after = std::upper_bound(timed_.begin(), timed_.end(), seconds,
                                  [](double t, const TimedKey& key) { return t < key.due; });
    timed_.insert(after, TimedKey{seconds, std::move(k)});
  }
}

void SimKeys::Answer(std::string_view script) {
  for (std::string& k : SplitKeys(script)) {
    answers_.push_back(std::move(k));
  }
}

void SimKeys::ReleaseDueKeys() {
  const double now = clock_.Now();
  auto it = timed_.begin();
  while (it != timed_.end() && it->due <= now) {
    buffer_.push_back(std::move(it->key));
    ++it;
  }
  timed_.erase(timed_.begin(), it);
}

std::string SimKeys::Poll() {
  ReleaseDueKeys();
  if (buffer_.empty()) {
    return "";
  }
  std::string key = std::move(buffer_.front());
  buffer_.pop_front();
  return key;
}

bool SimKeys::KeyWaiting() {
  ReleaseDueKeys();
  return !buffer_.empty();
}

void SimKeys::AwaitKey() {
  if (KeyWaiting()) {
    return;
  }
  if (!answers_.empty()) {
    buffer_.push_back(std::move(answers_.front()));
    answers_.pop_front();
    return;
  }
  // With only timed keys left this returns without a key, so the caller has to let time pass and
  // look again.
  if (timed_.empty()) {
    throw InputEnded();
  }
}

void SimKeys::HoldAt(double from, double to, const std::string& name, bool outside) {
  for (const KeyEdge& edge : {KeyEdge{name, true, from}, KeyEdge{name, false, to}}) {
    auto after = std::upper_bound(edges_.begin(), edges_.end(), edge.at_s,
                                  [](double t, const ScriptedEdge& e) { return t < e.edge.at_s; });
    edges_.insert(after, ScriptedEdge{edge, outside});
    if (waker_ != nullptr) {
      waker_->WakeAt(edge.at_s);
    }
  }
}

void SimKeys::LoseEdgesAt(double seconds, std::string why) {
  loss_.emplace(seconds, std::move(why));
  if (waker_ != nullptr) {
    waker_->WakeAt(seconds);
  }
}

bool SimKeys::ReportEdges(bool on) {
  if (on && !reports_releases_) {
    return false;
  }
  reporting_edges_ = on;
  return true;
}

std::optional<KeyEdge> SimKeys::PollEdge() {
  const double now = clock_.Now();
  // Due edges that are neither reported nor scripted as outside are dropped here, so turning
  // reports on later does not bring them back.
  while (!edges_.empty() && edges_.front().edge.at_s <= now) {
    const ScriptedEdge scripted = edges_.front();
    edges_.erase(edges_.begin());
    if (reporting_edges_ || scripted.outside) {
      return scripted.edge;
    }
  }
  // Reached once no due edge is left to hand over, so those come before the loss. It is cleared
  // ahead of the throw so that it is raised once.
  if (loss_ && loss_->first <= now) {
    const std::string why = std::move(loss_->second);
    loss_.reset();
    throw KeySourceLost(why);
  }
  return std::nullopt;
}

std::size_t SimKeys::pending() const { return buffer_.size() + timed_.size() + answers_.size(); }

void SimSpeaker::Play(int hz, double ticks) {
  const double now = clock_.Now();
  if (ticks == 0) {
    // Stop at once: whatever still sounds is cut off now.
    if (!timeline_.empty() && timeline_.back().end_s() > now) {
      timeline_.back().length_s = now - timeline_.back().start_s;
    }
    end_of_sound_s_ = std::min(end_of_sound_s_, now);
    return;
  }
  const double start = std::max(now, end_of_sound_s_);
  // Play returns when the new tone starts, not when it ends: two tones of 18.2 ticks asked for at
  // 0 start at 0 s and 1 s, and the second call returns at 1 s.
  clock_.SleepUntil(start);
  const double length = ticks / kTicksPerSecond;
  timeline_.push_back(ToneEvent{start, hz, ticks, length});
  end_of_sound_s_ = start + length;
}

}  // namespace tonelark

// The status line: standard error without a window, the window's sink with at most 127 characters,
// and messages from worker threads handed to the sink on the event-loop thread only.
#include "common/status_line.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string shown;
int calls = 0;
void sink(const char *text) {
  ++calls;
  shown = text ? text : "<cleared>";
}

// Standard error is never cut: a message longer than its 255 bytes whose words cannot give way is
// written whole.
TEST(StatusMessage, WithoutWindowGoesToStandardErrorWithNewlineNeverCut) {
  set_status_sink(nullptr);
  testing::internal::CaptureStderr();
  status_message("%d: %s", 3, "syntax error");
  status_message(nullptr);
  std::string long_text(300, 'x');
  status_message("%s", long_text.c_str());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "3: syntax error\n" + long_text + "\n");
}

TEST(StatusMessage, WindowSinkGetsAtMost127CharactersAndClears) {
  set_status_sink(sink);
  calls = 0;
  std::string long_text(200, 'y');
  status_message("%s", long_text.c_str());
  EXPECT_EQ(shown, std::string(127, 'y'));
  EXPECT_EQ(status_text(), shown);
  status_message(nullptr);
  EXPECT_EQ(shown, "<cleared>");
  EXPECT_EQ(status_text(), "");
  EXPECT_EQ(calls, 2);
  set_status_sink(nullptr);
}

// An event loop stand-in: a thread that installs the sink with a wake, and delivers whenever woken.
class EventLoop {
 public:
  EventLoop() : thread_([this] { run(); }) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return installed_; });
  }
  ~EventLoop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  // Runs f on the loop thread and waits for it.
  void run_on_loop(const std::function<void()> &f) {
    post(f);
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !task_; });
  }
  // Hands f to the loop thread without waiting for it (after the task before it has run).
  void post(const std::function<void()> &f) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !task_; });
    task_ = f;
    changed_.notify_all();
  }

  static std::atomic<int> wakes;
  static std::atomic<int> off_loop_calls;
  static std::vector<std::string> &seen() {
    static std::vector<std::string> texts;
    return texts;
  }

 private:
  static EventLoop *current;
  static void loop_sink(const char *text) {
    if (std::this_thread::get_id() != current->thread_.get_id()) off_loop_calls.fetch_add(1);
    seen().push_back(text ? text : "<cleared>");
  }
  static void wake() {
    wakes.fetch_add(1);
    {
      std::lock_guard<std::mutex> lock(current->mutex_);
      current->woken_ = true;
    }
    current->changed_.notify_all();
  }
  void run() {
    current = this;
    set_status_sink(loop_sink, wake);
    std::unique_lock<std::mutex> lock(mutex_);
    installed_ = true;
    changed_.notify_all();
    for (;;) {
      changed_.wait(lock, [this] { return stop_ || woken_ || task_; });
      if (woken_) {
        woken_ = false;
        lock.unlock();
        deliver_status();
        lock.lock();
      }
      if (task_) {
        auto f = task_;
        lock.unlock();
        f();
        lock.lock();
        task_ = nullptr;
        changed_.notify_all();
      }
      if (stop_) break;
    }
    lock.unlock();
    deliver_status();
    set_status_sink(nullptr);
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool installed_ = false, woken_ = false, stop_ = false;
  std::function<void()> task_;
  std::thread thread_;
};
std::atomic<int> EventLoop::wakes{0};
std::atomic<int> EventLoop::off_loop_calls{0};
EventLoop *EventLoop::current = nullptr;

TEST(StatusMessage, WorkerThreadsReachTheSinkOnTheEventLoopThread) {
  EventLoop::wakes = 0;
  EventLoop::off_loop_calls = 0;
  EventLoop::seen().clear();
  std::set<std::string> sent;
  {
    EventLoop loop;
    constexpr int kThreads = 8, kMessages = 200;
    for (int t = 0; t < kThreads; ++t)
      for (int m = 0; m < kMessages; ++m)
        sent.insert("thread " + std::to_string(t) + " message " + std::to_string(m));
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
      workers.emplace_back([t] {
        for (int m = 0; m < kMessages; ++m) status_message("thread %d message %d", t, m);
      });
    for (std::thread &w : workers) w.join();
    // While the loop is busy, a worker's message waits for it and the worker's next one replaces it:
    // once the loop is free again its wake alone brings the sink the later one.
    std::promise<void> busy_loop, free_loop;
    std::shared_future<void> loop_freed = free_loop.get_future().share();
    loop.post([&busy_loop, loop_freed] {
      busy_loop.set_value();
      loop_freed.wait();
    });
    busy_loop.get_future().wait();
    std::thread([] {
      status_message("the message waiting");
      status_message("the last word");
    }).join();
    free_loop.set_value();
    std::string last;
    for (int i = 0; i < 1000 && last != "the last word"; ++i) {
      loop.run_on_loop([&last] { last = EventLoop::seen().empty() ? "" : EventLoop::seen().back(); });
      if (last != "the last word") std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(last, "the last word");
    EXPECT_EQ(status_text(), "the last word");
    // A message on the loop thread itself reaches the sink at once.
    loop.run_on_loop([&last] {
      status_message("from the loop");
      last = EventLoop::seen().back();
    });
    EXPECT_EQ(last, "from the loop");
  }
  EXPECT_EQ(EventLoop::off_loop_calls.load(), 0);
  ASSERT_FALSE(EventLoop::seen().empty());
  for (const std::string &text : EventLoop::seen())
    if (text != "from the loop") {
      EXPECT_TRUE(sent.count(text) == 1 || text == "the message waiting" || text == "the last word") << text;
    }
  // Messages that come while one waits replace it: one wake each, never more than the sink calls.
  EXPECT_GE(EventLoop::wakes.load(), 1);
  EXPECT_LE(EventLoop::wakes.load(), static_cast<int>(EventLoop::seen().size()));
}

std::atomic<int> inside{0}, most_inside{0};
std::string last_shown;
void counting_sink(const char *text) {
  const int now = inside.fetch_add(1) + 1;
  int most = most_inside.load();
  while (now > most && !most_inside.compare_exchange_weak(most, now)) {
  }
  last_shown = text ? text : "";
  inside.fetch_sub(1);
}

TEST(StatusMessage, WithoutWakeTheSinkIsCalledOneCallAtATimeWithTheLatestText) {
  most_inside = 0;
  set_status_sink(counting_sink);
  std::vector<std::thread> workers;
  for (int t = 0; t < 8; ++t)
    workers.emplace_back([t] {
      for (int m = 0; m < 200; ++m) status_message("%d/%d", t, m);
    });
  for (std::thread &w : workers) w.join();
  set_status_sink(nullptr);
  EXPECT_EQ(most_inside.load(), 1);
  EXPECT_EQ(last_shown, status_text());
}

}  // namespace

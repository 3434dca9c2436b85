/*
 * Adapts the application's background-task calls to the HTTP engine's host interface. install
 * registers one shared instance, and each begin or end call goes straight to the shared
 * application.
 */
#include "app/util/ApplicationBackgroundTasks.h"

#include <memory>

#include "core/http/HttpRequest.h"
#include "platform/ui/application/Application.h"

namespace app {

// begin passes the application's identifier through unchanged, so the invalid identifier must be
// the same number on both sides.
static_assert(BackgroundTaskHost::kInvalid == pf::Application::kBackgroundTaskInvalid);

void ApplicationBackgroundTasks::install() {
  HttpRequest::setBackgroundTaskHost(std::make_shared<ApplicationBackgroundTasks>());
}

BackgroundTaskHost::Identifier ApplicationBackgroundTasks::begin(std::function<void()> expired) {
  return pf::Application::sharedApplication().beginBackgroundTask(std::move(expired));
}

void ApplicationBackgroundTasks::end(Identifier task) {
  pf::Application::sharedApplication().endBackgroundTask(task);
}

}  // namespace app

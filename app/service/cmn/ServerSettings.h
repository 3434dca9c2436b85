#pragma once
// Where the client finds the platform's server, a deployment setting rather than code. Each of
// "host", "appKey" and "secret" comes from the first place that has it:
//   the command line (marlune --server, host only, for this launch; kept in the file once it runs),
//   the environment (MARLUNE_SERVER_HOST, MARLUNE_APP_KEY, MARLUNE_APP_SECRET),
//   the user's settings file (SettingsFile: keys "server", "appKey", "secret"),
//   the bundle's "Server.plist" (shipped pointing at the local stand-in, marlune-devserver --open on
//   port 8080).

#include <optional>
#include <string>

#include "app/Namespace.h"
#include "app/util/SettingsFile.h"
#include "core/open/ServiceConfiguration.h"
#include "platform/foundation/Bundle.h"

namespace app {

class ServerSettings {
 public:
  static constexpr unsigned kTimeoutInSeconds = 30;

  // The configuration of the remote-call client: those three values, a 30 s time-out and automatic
  // session renewal. A value found nowhere is a build fault (ContractViolation naming it).
  static ServiceConfiguration load(const pf::Bundle& bundle);
  static ServiceConfiguration load(const pf::Bundle& bundle, const SettingsFile& file);
  // The configuration again when the standard settings file says of the server otherwise than when
  // load() last read it (a learner wrote another server there, as the login screen's hint tells him);
  // none when it says the same, or when load() read another file or none. A server written there
  // since replaces the command line's for the rest of the process.
  static std::optional<ServiceConfiguration> reloadIfEdited(const pf::Bundle& bundle);

  // The host a user named on the command line wins over every other place for this process; an empty
  // one goes back to the others.
  static void setCommandLineHost(const std::string& host);

  // Whether a user named the server (command line, environment or settings file) rather than the
  // bundle's default.
  static bool isChosen(const SettingsFile& file);
  // What the login screen adds when the server cannot be reached: the host, and how to name another.
  static constexpr char kChosenUnreachable[] =
      "服务器 %@ 连不上。请确认它在运行，或换一个：marlune --server 地址，或在 %@ 里写 server = 地址";
  // MARLUNE_SERVER_HOST wins over the file, and over a command line the file was edited after: the
  // file is not worth naming.
  static constexpr char kEnvironmentUnreachable[] =
      "服务器 %@ 连不上。请确认它在运行，或换一个：marlune --server 地址，或改环境变量 MARLUNE_SERVER_HOST";
  static constexpr char kNoneChosen[] =
      "还没有设置服务器（现在用的是自带的 %@，演示服务器用 marlune-devserver --open 启动）。"
      "请用 marlune --server 地址 启动，或在 %@ 里写 server = 地址";
  static std::string unreachableHint(const std::string& host, const SettingsFile& file);

  // The "host[:port]" the client calls, from what a user types: "learn.example.com:8080", with or
  // without "http://" and a trailing "/" or "/open". None, with the reason, for anything else (another
  // scheme, a path, spaces).
  static std::optional<std::string> hostFromAddress(const std::string& address, std::string* error);
};

}  // namespace app

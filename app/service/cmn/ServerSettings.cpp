/*
 * Builds the remote-call client's configuration from the command line, environment, settings file
 * and bundle plist, in that order of precedence. It also records the settings file's server values
 * as last read, so reloadIfEdited can tell an edit. A mutex guards that record and the
 * command-line host. hostFromAddress and unreachableHint serve the login screen.
 */
#include "app/service/cmn/ServerSettings.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/PropertyList.h"

namespace app {

namespace {

// What a settings file says of the server, to tell an edit made since it was read.
struct ServerFileValues {
  // The path is part of the record, so a read of another file never counts as an edit.
  std::string path;
  std::optional<std::string> host;
  std::optional<std::string> appKey;
  std::optional<std::string> secret;
  bool operator==(const ServerFileValues&) const = default;
};

ServerFileValues serverFileValues(const SettingsFile& file) {
  return {file.path(), file.value("server"), file.value("appKey"), file.value("secret")};
}

pf::Mutex serverSettingsMutex;
std::string serverCommandLineHost GUARDED_BY(serverSettingsMutex);
// The settings file as load() last read it.
std::optional<ServerFileValues> serverFileLastRead GUARDED_BY(serverSettingsMutex);

// An empty variable counts as unset, as it does in serverSetting.
const char* environmentHost() {
  const char* value = std::getenv("MARLUNE_SERVER_HOST");
  return value && *value ? value : nullptr;
}

std::string commandLineHostValue() {
  pf::MutexLock lock(serverSettingsMutex);
  return serverCommandLineHost;
}

// For one value: the environment, then the settings file (where even an empty value wins), then
// the plist, where an empty string counts as missing. With MARLUNE_APP_KEY unset and no appKey
// line in the file, a plist appKey of "k" is used; if the plist lacks it too, the load throws.
std::string serverSetting(const pf::Value& plist, const SettingsFile& file, const char* key, const char* fileKey,
                          const char* variable) {
  if (const char* value = std::getenv(variable); value && *value) return value;
  if (std::optional<std::string> value = file.value(fileKey)) return *value;
  const pf::Value value = plist[key];
  if (const std::string* text = value.string(); text && !text->empty()) return *text;
  throw pf::ContractViolation(std::string("The server setting \"") + key + "\" is missing: set " + variable +
                              ", add \"" + fileKey + " = ...\" to " + file.path() + " or add it to Server.plist");
}

bool isServerAddressCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == ':' || c == '[' || c == ']' || c == '_';
}

}  // namespace

ServiceConfiguration ServerSettings::load(const pf::Bundle& bundle) {
  return load(bundle, SettingsFile::standard());
}

ServiceConfiguration ServerSettings::load(const pf::Bundle& bundle, const SettingsFile& file) {
  {
    pf::MutexLock lock(serverSettingsMutex);
    // The record is taken before any value is resolved, so it names this file even when a later
    // step throws.
    serverFileLastRead = serverFileValues(file);
  }
  pf::Value plist;
  if (const std::optional<std::string> path = bundle.pathForResource("Server", "plist")) {
    plist = pf::PropertyList::propertyListWithContentsOfFile(*path);
  }
  ServiceConfiguration configuration;
  // A non-empty command-line host replaces only the base URL; appKey and secret still come from
  // the other sources.
  const std::string named = commandLineHostValue();
  configuration.baseUrl =
      named.empty() ? serverSetting(plist, file, "host", "server", "MARLUNE_SERVER_HOST") : named;
  configuration.appKey = serverSetting(plist, file, "appKey", "appKey", "MARLUNE_APP_KEY");
  configuration.secret = serverSetting(plist, file, "secret", "secret", "MARLUNE_APP_SECRET");
  configuration.timeoutInSeconds = kTimeoutInSeconds;
  configuration.autoresetSession = true;
  return configuration;
}

std::optional<ServiceConfiguration> ServerSettings::reloadIfEdited(const pf::Bundle& bundle) {
  const SettingsFile file = SettingsFile::standard();
  const ServerFileValues now = serverFileValues(file);
  {
    pf::MutexLock lock(serverSettingsMutex);
    // There is no reload when load never ran, when it read another file, or when the three values
    // are unchanged. An edit to appKey or secret alone reloads but keeps the command-line host.
    if (!serverFileLastRead || serverFileLastRead->path != now.path || *serverFileLastRead == now) return std::nullopt;
    // A server written there since is a later word than the one the launch was started with.
    if (now.host != serverFileLastRead->host) serverCommandLineHost.clear();
  }
  // load records the file again, so a second call without a further edit answers nullopt.
  return load(bundle, file);
}

bool ServerSettings::isChosen(const SettingsFile& file) {
  return !commandLineHostValue().empty() || environmentHost() || file.value("server").has_value();
}

std::string ServerSettings::unreachableHint(const std::string& host, const SettingsFile& file) {
  // This check comes first because the variable also outranks the file, so the file path is left
  // out of this hint.
  if (environmentHost()) return pf::format(kEnvironmentUnreachable, host);
  return pf::format(isChosen(file) ? kChosenUnreachable : kNoneChosen, host, file.path());
}

void ServerSettings::setCommandLineHost(const std::string& host) {
  pf::MutexLock lock(serverSettingsMutex);
  serverCommandLineHost = host;
}

std::optional<std::string> ServerSettings::hostFromAddress(const std::string& address, std::string* error) {
  std::string host = address;
  if (host.starts_with("http://")) host.erase(0, 7);
  if (host.ends_with("/")) host.pop_back();
  if (host.ends_with("/open")) host.resize(host.size() - 5);
  std::string reason;
  if (host.find("://") != std::string::npos) {
    reason = "only http:// servers are spoken to";
  } else if (host.empty() || host.front() == ':') {
    reason = "it names no host";
  } else {
    // Slashes, spaces and anything outside letters, digits and ".-:[]_" reject the address, so
    // "a.com/x" fails.
    for (const char c : host) {
      if (!isServerAddressCharacter(c)) {
        reason = "a server is a host with an optional port, as learn.example.com:8080";
        break;
      }
    }
  }
  if (reason.empty()) return host;
  // error may be null when only the result is wanted.
  if (error) *error = "\"" + address + "\" is no server address: " + reason;
  return std::nullopt;
}

}  // namespace app

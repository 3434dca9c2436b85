#pragma once
// The demo's micro-blog (data: <dataFolder>/blg/blogs.json), kept in memory while the server runs.
// Every method under "/v1/wb/" answers for the caller: feeds of the caller's own, followed, collected,
// a user's or a topic's posts (newest first, content filters by substring), posts with a stored
// picture (imgFileId of the file store, see DemoFiles.h) and topics made from the typed topic names,
// reposts carrying their source, comments, follows of users and topics, collections and the badge
// count. A toggle that would change nothing is refused with the error code naming the state
// ("wb.blog.blogCollected", "wb.topic.cancelFollowed", ...).

#include <memory>
#include <string>

#include "tools/devserver/demo/DemoJson.h"
#include "tools/devserver/demo/DemoReads.h"
#include "tools/devserver/open/OpenServer.h"

namespace devserver {

// reads, when given, counts the blogs the feeds read for their pages.
void installDemoBlg(OpenServer& server, const std::string& dataFolder, std::shared_ptr<DemoReads> reads = nullptr);
// The same from blogs.json read earlier.
void installDemoBlgFrom(OpenServer& server, const demo_json::Json& blogs, std::shared_ptr<DemoReads> reads = nullptr);

}  // namespace devserver

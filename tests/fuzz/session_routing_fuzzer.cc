// Routing by session: the table of attached targets as the engine's attach, detach and frame
// events change it, in any order the bytes choose (unknown parents, repeated ids, frames that
// move between targets). Checked after every step against a plain model: which sessions
// exist, the browser each one's events go to, the session of each target, and who made a
// request of each frame.
#include <map>
#include <set>
#include <string>

#include "cef/browser/targets/session_table.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using cefrt::SessionEntry;
using cefrt::SessionOwner;
using cefrt::SessionTable;

// Browsers stand in by address only; the table keys by them and never calls them.
SessionOwner* BrowserNumber(size_t n) {
  return n == 0 ? nullptr : reinterpret_cast<SessionOwner*>(0x1000 * n);
}

std::string Id(const char* kind, uint8_t byte) {
  return kind + std::to_string(byte % 6);
}

// What the table should hold: a tree of sessions grown by attaching to known sessions.
struct Model {
  struct Session {
    std::string target;
    std::string parent;  // empty, or a session that was known when this one attached
    SessionOwner* owner = nullptr;
  };
  std::map<std::string, Session> sessions;
  std::map<std::string, std::string> by_target;
  std::map<std::string, std::string> frames;  // frame id -> session

  void Add(const std::string& id, const std::string& target, bool has_frames,
           const std::string& parent) {
    if (sessions.count(id)) return;
    Session session{target, sessions.count(parent) ? parent : std::string(), nullptr};
    if (!session.parent.empty()) session.owner = sessions[session.parent].owner;
    sessions[id] = session;
    if (!target.empty()) by_target[target] = id;
    if (has_frames && !target.empty()) frames[target] = id;
  }
  void Remove(const std::string& id) {
    auto it = sessions.find(id);
    if (it == sessions.end()) return;
    std::set<std::string> kids;
    for (const auto& [other, session] : sessions) {
      if (session.parent == id) kids.insert(other);
    }
    for (const auto& kid : kids) Remove(kid);
    it = sessions.find(id);
    auto target = by_target.find(it->second.target);
    if (target != by_target.end() && target->second == id) by_target.erase(target);
    for (auto frame = frames.begin(); frame != frames.end();) {
      frame = frame->second == id ? frames.erase(frame) : std::next(frame);
    }
    sessions.erase(it);
  }
  void Bind(const std::string& id, SessionOwner* browser) {
    auto it = sessions.find(id);
    if (it == sessions.end()) return;
    it->second.owner = browser;
    for (auto& [other, session] : sessions) {
      if (session.parent == id) Bind(other, browser);
    }
  }
  void Unbind(SessionOwner* browser) {
    if (!browser) return;
    for (auto& [id, session] : sessions) {
      if (session.owner == browser) session.owner = nullptr;
    }
  }
};

void Compare(const SessionTable& table, const Model& model) {
  FUZZ_CHECK(table.size() == model.sessions.size());
  for (uint8_t n = 0; n < 6; ++n) {
    const std::string id = Id("s", n);
    const auto entry = table.Get(id);
    const auto expected = model.sessions.find(id);
    FUZZ_CHECK(entry.has_value() == (expected != model.sessions.end()));
    if (entry) FUZZ_CHECK(entry->owner == expected->second.owner);
    const std::string target = Id("t", n);
    const auto owner = model.by_target.find(target);
    FUZZ_CHECK(table.SessionOfTarget(target) ==
               (owner == model.by_target.end() ? std::string() : owner->second));
  }
  // Who made a request: asked only where no browser is bound, as a bound one would be held.
  for (uint8_t n = 0; n < 6; ++n) {
    for (const char* kind : {"t", "f"}) {
      const std::string frame = Id(kind, n);
      std::string session;
      bool from_frame = false;
      if (auto it = model.frames.find(frame); it != model.frames.end()) {
        session = it->second;
        from_frame = true;
      } else if (auto target = model.by_target.find(frame); target != model.by_target.end()) {
        session = target->second;
      }
      auto it = model.sessions.find(session);
      if (it != model.sessions.end() && it->second.owner) continue;
      const cefrt::RequestOwner request_owner = table.OwnerOfRequest(frame);
      FUZZ_CHECK(!request_owner.owner);
      FUZZ_CHECK(request_owner.from_frame == from_frame);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  SessionTable table;
  Model model;
  static const char* const kTypes[] = {"page", "iframe", "worker", "service_worker"};
  while (!input.empty()) {
    const uint8_t op = input.Byte();
    const uint8_t a = input.Byte();
    const uint8_t b = input.Byte();
    const std::string session = Id("s", a);
    switch (op % 7) {
      case 0: {  // Target.attachedToTarget, from the browser target or a session
        const std::string target = (b & 0x80) ? std::string() : Id("t", b);
        const std::string parent = (b & 0x40) ? Id("s", b >> 3) : std::string();
        const char* type = kTypes[(b >> 1) % 4];
        table.Add(session, SessionEntry{target, type, parent, nullptr});
        model.Add(session, target, type == kTypes[0] || type == kTypes[1], parent);
        break;
      }
      case 1:  // Target.detachedFromTarget
        table.Remove(session);
        model.Remove(session);
        break;
      case 2:  // a browser takes its page
        table.Bind(session, BrowserNumber(b % 4));
        model.Bind(session, BrowserNumber(b % 4));
        break;
      case 3:  // a browser goes
        table.Unbind(BrowserNumber(b % 4));
        model.Unbind(BrowserNumber(b % 4));
        break;
      case 4: {  // Page.frameAttached
        const std::string frame = Id((b & 1) ? "t" : "f", b >> 1);
        table.AddFrame(frame, session);
        if (model.sessions.count(session) && !frame.empty()) model.frames[frame] = session;
        break;
      }
      case 5: {  // Page.frameDetached
        const std::string frame = Id((b & 1) ? "t" : "f", b >> 1);
        table.RemoveFrame(frame, session);
        auto it = model.frames.find(frame);
        if (it != model.frames.end() && it->second == session) model.frames.erase(it);
        break;
      }
      case 6:
        table.Clear();
        model = Model();
        break;
    }
    Compare(table, model);
  }
  return 0;
}

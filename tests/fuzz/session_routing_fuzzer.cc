// Routing by session: the table of attached targets as the engine's attach, detach and frame
// events change it, in any order the bytes choose (unknown parents, repeated ids, frames that
// move between targets, parents in loops). Checked after every step against a plain model:
// which sessions exist, the browser each one's events go to, the session of each target and
// of each frame, and who made a request of each frame.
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
    bool page = false;
  };
  struct Frame {
    std::string session;
    std::string parent;  // the first one reported; never for a page's main frame
    bool main = false;
  };
  std::map<std::string, Session> sessions;
  std::map<std::string, std::string> by_target;
  std::map<std::string, Frame> frames;

  void Add(const std::string& id, const std::string& target, const char* type,
           const std::string& parent) {
    if (sessions.count(id)) return;
    const bool page = std::string(type) == "page";
    Session session{target, sessions.count(parent) ? parent : std::string(), nullptr, page};
    if (!session.parent.empty()) session.owner = sessions[session.parent].owner;
    sessions[id] = session;
    if (!target.empty()) by_target[target] = id;
    if (page || std::string(type) == "iframe") AddFrame(target, id, "");
  }
  void AddFrame(const std::string& frame_id, const std::string& session,
                const std::string& parent) {
    if (frame_id.empty() || !sessions.count(session)) return;
    Frame& frame = frames[frame_id];
    frame.session = session;
    if (frame.parent.empty() && !parent.empty() && parent != frame_id && !frame.main) {
      frame.parent = parent;
    }
    if (sessions[session].page && frame.parent.empty()) frame.main = true;
  }
  // The frame and, inside it, what the same session holds.
  void RemoveFrame(const std::string& frame_id, const std::string& session) {
    auto it = frames.find(frame_id);
    if (it == frames.end() || it->second.session != session) return;
    frames.erase(it);
    std::set<std::string> kids;
    for (const auto& [id, frame] : frames) {
      if (frame.parent == frame_id && frame.session == session) kids.insert(id);
    }
    for (const auto& kid : kids) RemoveFrame(kid, session);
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
      frame = frame->second.session == id ? frames.erase(frame) : std::next(frame);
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

void Compare(SessionTable& table, const Model& model) {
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
        session = it->second.session;
        from_frame = true;
      } else if (auto target = model.by_target.find(frame); target != model.by_target.end()) {
        session = target->second;
      }
      auto it = model.sessions.find(session);
      if (it != model.sessions.end() && it->second.owner) continue;
      const cefrt::RequestOwner request_owner = table.OwnerOfRequest(frame);
      FUZZ_CHECK(!request_owner.owner);
      FUZZ_CHECK(request_owner.from_frame == from_frame);
      FUZZ_CHECK(table.SessionOfFrame(frame) == (from_frame ? session : std::string()));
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
    switch (op % 8) {
      case 0: {  // Target.attachedToTarget, from the browser target or a session
        const std::string target = (b & 0x80) ? std::string() : Id("t", b);
        const std::string parent = (b & 0x40) ? Id("s", b >> 3) : std::string();
        const char* type = kTypes[(b >> 1) % 4];
        table.Add(session, SessionEntry{target, type, parent, nullptr});
        model.Add(session, target, type, parent);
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
      case 4: {  // Page.frameAttached, under a parent or none
        const std::string frame = Id((b & 1) ? "t" : "f", b >> 1);
        const std::string parent = (b & 0x80) ? Id("f", b >> 4) : std::string();
        table.AddFrame(frame, session, parent);
        model.AddFrame(frame, session, parent);
        break;
      }
      case 5: {  // Page.frameDetached
        const std::string frame = Id((b & 1) ? "t" : "f", b >> 1);
        table.RemoveFrame(frame, session);
        model.RemoveFrame(frame, session);
        break;
      }
      case 7: {  // a new document in a main frame
        const std::string kept = Id((b & 1) ? "t" : "f", b >> 1);
        table.RemoveFramesBut(kept, session);
        for (auto it = model.frames.begin(); it != model.frames.end();) {
          const bool goes = it->second.session == session && it->first != kept;
          it = goes ? model.frames.erase(it) : std::next(it);
        }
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

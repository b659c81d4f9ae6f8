#include "cef/devtools/events.h"

namespace cefrt::devtools {

namespace {

TargetInfo TargetInfoOf(const Event& event) {
  const nlohmann::json& info = ObjectField(event.params, "targetInfo");
  TargetInfo out;
  out.target_id = StringField(info, "targetId");
  out.type = StringField(info, "type");
  out.opener_id = StringField(info, "openerId");
  out.title = StringField(info, "title");
  out.url = StringField(info, "url");
  out.can_access_opener = BoolField(info, "canAccessOpener");
  return out;
}

}  // namespace

AttachedToTarget ParseAttachedToTarget(const Event& event) {
  return {StringField(event.params, "sessionId"), TargetInfoOf(event)};
}

DetachedFromTarget ParseDetachedFromTarget(const Event& event) {
  return {StringField(event.params, "sessionId")};
}

TargetDestroyed ParseTargetDestroyed(const Event& event) {
  return {StringField(event.params, "targetId")};
}

TargetCrashed ParseTargetCrashed(const Event& event) {
  return {StringField(event.params, "targetId"), StringField(event.params, "status"),
          IntField(event.params, "errorCode")};
}

TargetInfoChanged ParseTargetInfoChanged(const Event& event) {
  return {TargetInfoOf(event)};
}

FrameAttached ParseFrameAttached(const Event& event) {
  return {StringField(event.params, "frameId"), StringField(event.params, "parentFrameId")};
}

FrameDetached ParseFrameDetached(const Event& event) {
  return {StringField(event.params, "frameId"), StringField(event.params, "reason")};
}

FrameNavigated ParseFrameNavigated(const Event& event) {
  const nlohmann::json& frame = ObjectField(event.params, "frame");
  FrameNavigated out;
  out.frame_id = StringField(frame, "id");
  out.parent_id = StringField(frame, "parentId");
  out.has_parent_id = FindField(frame, "parentId") != nullptr;
  out.url = StringField(frame, "url");
  out.name = StringField(frame, "name");
  return out;
}

LifecycleEvent ParseLifecycleEvent(const Event& event) {
  return {StringField(event.params, "frameId"), StringField(event.params, "name")};
}

JavascriptDialogOpening ParseJavascriptDialogOpening(const Event& event) {
  return {StringField(event.params, "type")};
}

JavascriptDialogClosed ParseJavascriptDialogClosed(const Event& event) {
  return {BoolField(event.params, "result")};
}

WindowOpen ParseWindowOpen(const Event& event) {
  WindowOpen out;
  out.url = StringField(event.params, "url");
  out.window_name = StringField(event.params, "windowName");
  out.window_features = StringsField(event.params, "windowFeatures");
  out.user_gesture = BoolField(event.params, "userGesture");
  return out;
}

FrameRequestedNavigation ParseFrameRequestedNavigation(const Event& event) {
  return {StringField(event.params, "url"), StringField(event.params, "disposition"),
          StringField(event.params, "reason")};
}

BindingCalled ParseBindingCalled(const Event& event) {
  return {StringField(event.params, "name"), StringField(event.params, "payload"),
          IntField(event.params, "executionContextId")};
}

ExecutionContextCreated ParseExecutionContextCreated(const Event& event) {
  const nlohmann::json& context = ObjectField(event.params, "context");
  return {IntField(context, "id"), StringField(context, "name"),
          StringField(ObjectField(context, "auxData"), "frameId")};
}

ExecutionContextDestroyed ParseExecutionContextDestroyed(const Event& event) {
  return {IntField(event.params, "executionContextId")};
}

AuthRequired ParseAuthRequired(const Event& event) {
  return {StringField(event.params, "requestId")};
}

}  // namespace cefrt::devtools

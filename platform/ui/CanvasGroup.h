// Opacity and interaction of a whole branch of the interface, and layout hints.
#pragma once

#include "platform/scene/Component.h"

namespace kg {

class GameObject;

/// Fades and locks the element and everything under it. Alphas multiply down the tree; a group
/// that ignores parent groups starts afresh. A disabled group has no effect.
class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;    // false: controls below ignore the pointer (but still block it)
  bool blocksRaycasts = true;  // false: the pointer passes through to what is beneath
  bool ignoreParentGroups = false;
};

/// The product of the alphas of the enabled groups on `obj` and its ancestors.
float effectiveAlpha(const GameObject& obj);
/// False when an enabled group on `obj` or above it is not interactable.
bool groupsAllowInteraction(const GameObject& obj);
/// False when an enabled group on `obj` or above it lets the pointer through.
bool groupsBlockRaycasts(const GameObject& obj);

/// Sizes a layout group would give this element, in canvas units; -1 means unset. Data only.
class LayoutElement : public Component {
 public:
  bool ignoreLayout = false;
  float minWidth = -1.0f, minHeight = -1.0f;
  float preferredWidth = -1.0f, preferredHeight = -1.0f;
  float flexibleWidth = -1.0f, flexibleHeight = -1.0f;
  int layoutPriority = 1;
};

}  // namespace kg

#pragma once

namespace Engine {

class Component;

/// A field the interface's layout reads changed on `component` (a rectangle's anchors, a group's
/// alpha or spacing, a canvas's scale, a scroll offset): the UI system of its world lays the
/// interface out again at its next refresh. A component on no object yet has no world to tell.
void LayoutChanged(const Component& component);

} // namespace Engine

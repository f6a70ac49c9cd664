// Registers the interface component types by name for the scene files.
#pragma once

namespace kg {

/// "Canvas", "Text", "Image", "RawImage", "CanvasGroup", "LayoutElement", "Button", "Toggle",
/// "Slider", "InputField" and "EventSystem". Plain fields are set by name; the rest is read from
/// the component entry:
///  - "color": [r, g, b, a] (0..1; alpha may be left out) on every graphic;
///  - Text "alignment": "upperLeft" ... "middleCenter" ... "lowerRight";
///  - Image "imageType": "simple" | "sliced" | "filled", "fillMethod": "horizontal" | "vertical" |
///    "radial360"; RawImage "uvRect": [x, y, w, h];
///  - controls "colors": { "normal"|"pressed"|"selected"|"disabled": [r, g, b, a] };
///  - bindings: Button "onClick", Toggle and Slider "onValueChanged", InputField
///    "onValueChanged" and "onEndEdit", each a list of
///    { "target": PATH, "component": TYPE, "operation": NAME, "argument"?: VALUE }.
/// An unknown key is an error naming it. Safe to call more than once.
void registerUiTypes();

}  // namespace kg

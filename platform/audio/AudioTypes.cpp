/*
 * Describes AudioSource to the type registry: play, stop and the two flags by member pointer, clip
 * and volume through accessors.
 */
#include "platform/audio/AudioTypes.h"

#include "platform/audio/AudioSource.h"
#include "platform/scene/Registry.h"

namespace kg {

void registerAudioTypes() {
  auto type = registerType<AudioSource>("AudioSource")
                  .op("play", &AudioSource::play)
                  .op("stop", &AudioSource::stop)
                  .field("loop", &AudioSource::loop)
                  .field("playOnAwake", &AudioSource::playOnAwake);
  // These two are private members, so they are read and written through the public getters and
  // setters; a clip travels as its path.
  auto& fields = type.info().fields;
  fields["clip"] = {
      ValueKind::Text, false, [](const Component* c) { return Value(static_cast<const AudioSource*>(c)->clipPath()); },
      [](Component* c, const Value& v) { static_cast<AudioSource*>(c)->setClipPath(std::get<std::string>(v)); }};
  // std::get does not convert: the value must already hold a float.
  fields["volume"] = {
      ValueKind::Float, false, [](const Component* c) { return Value(static_cast<const AudioSource*>(c)->volume()); },
      [](Component* c, const Value& v) { static_cast<AudioSource*>(c)->setVolume(std::get<float>(v)); }};
}

}  // namespace kg

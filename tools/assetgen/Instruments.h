// The voices the sounds and the music play: struck wood, hand claps, crowd voices, a drum kit,
// an FM electric piano, a bass, a vibraphone and a bell. Each renders one note into a new
// buffer (mono, kSampleRate), starting at sample 0, peak roughly `velocity`.
#pragma once

#include "Audio.h"
#include "Common.h"

namespace kg::assetgen {

/// A hard maple object struck: a few inharmonic modes of a hollow wooden body plus the contact
/// click. `pitchHz` is the lowest mode; `brightness` 0..1 weights the upper modes and the click.
Buffer woodKnock(Rng& rng, float pitchHz, float brightness, float velocity);
/// A dull thud: a falling low sine and a muffled noise burst (a ball or pin landing).
Buffer thud(Rng& rng, float startHz, float endHz, float decaySeconds, float velocity);
/// One hand clap.
Buffer clap(Rng& rng, float velocity);
/// One crowd voice ("yeah!", "woo!"): a pitched, breathy source through moving vowel formants.
/// `pitchHz` is its speaking pitch; `rise` how far (octaves) a "woo" climbs, or, negative, how
/// far above its pitch a "yeah" starts before it falls.
Buffer cheerVoice(Rng& rng, float pitchHz, float seconds, float rise, float velocity);
/// A finger whistle that swoops up and down.
Buffer whistle(Rng& rng, float seconds, float velocity);

Buffer kick(float velocity);
Buffer snare(Rng& rng, float velocity);
Buffer hiHat(Rng& rng, float velocity, bool open);
Buffer shaker(Rng& rng, float velocity);
Buffer crash(Rng& rng, float velocity);

/// An FM electric piano note of `seconds` (then a short release).
Buffer electricPiano(float midi, float velocity, float seconds);
/// A round bass: sine plus a filtered saw, plucked.
Buffer bass(float midi, float velocity, float seconds);
/// A vibraphone: bar modes with a motor tremolo.
Buffer vibraphone(float midi, float velocity, float seconds);
/// A bright FM bell.
Buffer bell(float midi, float velocity, float seconds);

}  // namespace kg::assetgen

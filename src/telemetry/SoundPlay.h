#pragma once

// Event sounds kept as WAV bytes (ALARM.MESSEG_): played asynchronously from
// a private temporary file through Qt Multimedia. Tests replace the player.

#include <QByteArray>
#include <QString>

#include <functional>

// Largest stored sound, exclusive.
constexpr qint64 MaxSoundBytes = 1000000;

// RIFF....WAVE at the start.
bool IsWavData(const QByteArray &Data);

// Starts playing; false when the bytes cannot be played.
using TWavPlayer = std::function<bool(const QByteArray &Wav)>;
// The player in use; assign to replace it (an empty one restores Qt's).
TWavPlayer &WavPlayer();
bool PlayWav(const QByteArray &Wav);
// Stops what plays.
void StopWav();
// Where a sound is written to be played: the temporary folder, never the
// working folder.
QString SoundFileTemplate();

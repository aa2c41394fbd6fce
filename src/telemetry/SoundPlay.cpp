/*
 * Plays WAV bytes by checking their header and passing them to a replaceable player, or to Qt's
 * when none is set. Qt plays from a file here, so the bytes go to a temporary one that shared
 * static state keeps until the next sound. An exception from either player becomes false.
 */
#include "telemetry/SoundPlay.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QDir>
#include <QMediaPlayer>
#include <QPointer>
#include <QTemporaryFile>
#include <QUrl>

#include <memory>

namespace
{

struct TSoundState {
    std::unique_ptr<QTemporaryFile> File;
    // Owned by qApp; turns null when the application deletes the player, so a later StopWav does
    // nothing.
    QPointer<QMediaPlayer> Player;
};

TSoundState &state()
{
    static TSoundState s;
    return s;
}

bool playWithQt(const QByteArray &Wav)
{
    TSoundState &s = state();
    if (!s.Player) {
        s.Player = new QMediaPlayer(qApp);
        s.Player->setAudioOutput(new QAudioOutput(s.Player));
    }
    s.Player->stop();
    // A file only this user reads, replaced by the next sound.
    auto file = std::make_unique<QTemporaryFile>(SoundFileTemplate());
    if (!file->open() || file->write(Wav) != Wav.size() || !file->flush())
        return false;
    s.Player->setSource(QUrl::fromLocalFile(file->fileName()));
    // Comes after setSource: the assignment deletes the previous file, and the new one must exist
    // as long as it plays.
    s.File = std::move(file);
    if (s.Player->error() != QMediaPlayer::NoError)
        return false;
    s.Player->play();
    return s.Player->error() == QMediaPlayer::NoError;
}

} // namespace

QString SoundFileTemplate()
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("mnemo-sound-XXXXXX.wav"));
}

bool IsWavData(const QByteArray &Data)
{
    return Data.size() >= 12 && Data.startsWith("RIFF") && Data.mid(8, 4) == "WAVE";
}

TWavPlayer &WavPlayer()
{
    static TWavPlayer player;
    return player;
}

bool PlayWav(const QByteArray &Wav)
{
    if (!IsWavData(Wav))
        return false;
    try {
        return WavPlayer() ? WavPlayer()(Wav) : playWithQt(Wav);
    } catch (...) {
        return false;
    }
}

void StopWav()
{
    if (state().Player)
        state().Player->stop();
}

// The character shown, sent to the chosen peers: eight instances that take it at once
// and one that hangs (it listens, takes nothing, and its queue is full). All are sent
// to together, so the send should last the time limit and hardly more; the counter
// "beyondLimitMs" is what it took past the limit.

#include "document/chardata.h"
#include "shell/charopen.h"
#include "shell/instancechannel.h"
#include "shell/outlinewindows.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

int ListenAt(const QString& path, int backlog)
{
    const QByteArray native = QFile::encodeName(path);
    ::unlink(native.constData());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::listen(fd, backlog);
    return fd;
}

// A peer that takes every frame at once, on a thread of its own.
struct LivePeer {
    int listener;
    std::thread thread;
    explicit LivePeer(const QString& path) : listener(ListenAt(path, 16))
    {
        thread = std::thread([fd = listener] {
            for (;;) {
                const int c = ::accept(fd, nullptr, nullptr);
                if (c < 0)
                    return;
                char frame[12];
                [[maybe_unused]] const ssize_t got = ::recv(c, frame, sizeof frame, 0);
                ::close(c);
            }
        });
    }
    ~LivePeer()
    {
        ::shutdown(listener, SHUT_RDWR);
        thread.join();
        ::close(listener);
    }
};

void CharShownToEightLiveAndOneHungPeer(benchmark::State& state)
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    std::vector<std::unique_ptr<LivePeer>> live;
    std::vector<KvWindowHandle> peers;
    for (KvWindowHandle h = 1; h <= 8; ++h) {
        live.push_back(std::make_unique<LivePeer>(InstanceSocketPath(h)));
        peers.push_back(h);
    }
    const KvWindowHandle hung = 9;
    const int hungListener = ListenAt(InstanceSocketPath(hung), 0);
    std::vector<int> queued;
    for (int i = 0; i < 64; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(InstanceSocketPath(hung));
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            break;
        }
        queued.push_back(fd);
    }
    peers.insert(peers.begin() + 4, hung);

    double worstBeyond = 0;
    for (auto _ : state) {
        CharSyncPeers() = peers;
        QElapsedTimer clock;
        clock.start();
        NotifyCharShown({0x6F22, 0, kCodeTypeUnicode, false}, true);
        worstBeyond = std::max(worstBeyond, double(clock.nsecsElapsed()) / 1e6 - kCharShownTimeoutMs);
    }
    state.counters["beyondLimitMs"] = worstBeyond;
    CharSyncPeers().clear();
    for (int fd : queued)
        ::close(fd);
    ::close(hungListener);
}
BENCHMARK(CharShownToEightLiveAndOneHungPeer)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}   // namespace

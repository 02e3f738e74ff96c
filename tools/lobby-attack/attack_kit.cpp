#include "tools/lobby-attack/attack_kit.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/clock.h"
#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/net/address.h"
#include "game/lobby/protocol_messages.h"
#include "game/lobby/protocol_records.h"
#include "server/account_store.h"
#include "server/password_hasher.h"
#include "server/server_config.h"
#include "server/server_setup.h"

namespace orv::attack {
namespace {

uint16_t FreePort(uint32_t address) {
    UDPSocket2 probe(0, address);
    return probe.LocalPort();
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// ---------------------------------------------------------------------------

TServer::TServer(const TOptions& o, const std::vector<std::string>& accounts) : options_(o) {
    char tmpl[] = "/tmp/orv-lobby-attack-XXXXXX";
    if (!mkdtemp(tmpl)) throw EError("cannot make a folder under /tmp");
    dir_ = std::string(tmpl) + "/data";
    address_ = MakeAddress(127, 0, 0, 1);
    port_ = FreePort(address_);
    InitDataFolder(dir_, "127.0.0.1", port_);
    TServerConfig config = ReadServerConfig(JoinPath(dir_, ServerConfigFile));
    key_ = LoadServerKey(dir_).publicKey;
    {
        TAccountStore store(JoinPath(dir_, ServerDatabaseFile));
        for (const std::string& login : accounts)
            store.CreateAccount(login, TPasswordHasher::HashNow(Password(login), config.hash),
                                TProfile{});
    }
    std::string out = JoinPath(dir_, "server.out");
    pid_ = fork();
    if (pid_ == 0) {
        FILE* f = std::freopen(out.c_str(), "w", stdout);
        if (f) dup2(fileno(f), 2);
        execl(o.lobbyd.c_str(), o.lobbyd.c_str(), dir_.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid_ < 0) throw EError("Cannot start " + o.lobbyd);
    for (int i = 0; i < 200; ++i) {
        SleepMs(50);
        if (ReadAll(out).find("serving on UDP port") != std::string::npos) return;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw EError("The server stopped at once: " + ReadAll(out));
        }
    }
    throw EError("The server did not start");
}

TServer::~TServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (!options_.keep) {
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(dir_).parent_path(), ec);
    }
}

bool TServer::Running() const {
    int status = 0;
    return pid_ > 0 && waitpid(pid_, &status, WNOHANG) == 0;
}

double TServer::CpuSeconds() const {
    std::string line = ReadAll("/proc/" + std::to_string(pid_) + "/stat");
    size_t close = line.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(line.substr(close + 2));
    std::vector<std::string> f;
    std::string w;
    while (rest >> w)
        f.push_back(w);
    // utime and stime, fields 14 and 15 of the file.
    if (f.size() <= 12) return 0;
    return (std::stod(f[11]) + std::stod(f[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long TServer::RssKb() const {
    std::istringstream status(ReadAll("/proc/" + std::to_string(pid_) + "/status"));
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

uint64_t TServer::LogBytes() const {
    uint64_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
        std::string name = e.path().filename().string();
        if (name.rfind(ServerLogFile, 0) == 0) n += e.file_size();
    }
    return n;
}

std::string TServer::LogText() const {
    std::string text;
    for (int i = 9; i >= 1; --i)
        text += ReadAll(JoinPath(dir_, std::string(ServerLogFile) + "." + std::to_string(i)));
    return text + ReadAll(JoinPath(dir_, ServerLogFile));
}

// ---------------------------------------------------------------------------

TTapSocket::TTapSocket(uint32_t bindAddress, bool record)
    : inner_(0, bindAddress, false), record_(record) {}

bool TTapSocket::Receive(uint8_t* buffer, size_t capacity, TReceivedDatagram& got) {
    if (!inner_.Receive(buffer, capacity, got)) return false;
    receivedBytes += got.size;
    ++receivedCount;
    return true;
}

void TTapSocket::Send(uint32_t address, uint16_t port, const uint8_t* data, size_t size) {
    if (dropKind != 0 && size >= 8 && data[6] == dropKind) return;
    if (record_) sent.emplace_back(data, data + size);
    sentBytes += size;
    ++sentCount;
    inner_.Send(address, port, data, size);
}

// ---------------------------------------------------------------------------

TRawPlayers::TRawPlayers(const TServer& server, uint32_t address, bool record) : server_(server) {
    TNetworkOptions o;
    o.sendBudget = 1 << 20;
    o.listener = [this](const TNetEvent& e) {
        if (e.kind != TNetEventKind::Message) return;
        for (size_t i = 0; i < conns_.size(); ++i) {
            if (conns_[i] != e.connection) continue;
            while (auto m = net_->TakeMessage(e.connection))
                if (got_[i].size() < 10000) got_[i].push_back(std::move(*m));
        }
    };
    net_ = std::make_unique<TNetwork>(o);
    auto tap = std::make_unique<TTapSocket>(address, record);
    tap_ = tap.get();
    net_->Open(std::move(tap));
}

size_t TRawPlayers::Add() {
    conns_.push_back(net_->CreateConnection(false));
    got_.emplace_back();
    net_->Connect(conns_.back(), server_.Address(), server_.Key());
    return conns_.size() - 1;
}

void TRawPlayers::Step() {
    net_->Step();
}

bool TRawPlayers::Connected(size_t i) const {
    return net_->IsConnected(conns_[i]);
}

void TRawPlayers::Send(size_t i, const std::vector<uint8_t>& m) {
    try {
        net_->SendData(conns_[i], m.data(), m.size(), 20);
    } catch (const EWarning&) {
        // Not connected (any more).
    }
}

std::vector<std::vector<uint8_t>> TRawPlayers::Take(size_t i, uint8_t type) {
    std::vector<std::vector<uint8_t>> out, rest;
    for (auto& m : got_[i])
        (!m.empty() && m[0] == type ? out : rest).push_back(std::move(m));
    got_[i].swap(rest);
    return out;
}

std::vector<uint8_t> LoginMessage(const std::string& login, const std::string& password) {
    TLoginRecord r;
    r.login = login;
    r.block = PasswordBlock(password);
    auto record = EncodeLoginRecord(r);
    std::vector<uint8_t> m(1 + record.size(), lobby_msg::Login);
    std::copy(record.begin(), record.end(), m.begin() + 1);
    return m;
}

std::vector<uint8_t> NewAccountMessage(const std::string& login, const std::string& password) {
    TNewAccountRecord r;
    r.login = login;
    r.block = PasswordBlock(password);
    auto record = EncodeNewAccountRecord(r);
    std::vector<uint8_t> m(1 + record.size(), lobby_msg::NewAccount);
    std::copy(record.begin(), record.end(), m.begin() + 1);
    return m;
}

std::vector<uint8_t> KindAndId(uint8_t type, uint8_t kind, int32_t id) {
    std::vector<uint8_t> m{type, kind, 0, 0, 0, 0};
    PutInt32(&m[2], id);
    return m;
}

std::vector<uint8_t> IdMessage(uint8_t type, int32_t id) {
    std::vector<uint8_t> m{type, 0, 0, 0, 0};
    PutInt32(&m[1], id);
    return m;
}

// ---------------------------------------------------------------------------

TPlayer::TPlayer(const TServer& server, const std::string& login, uint32_t address, bool record) {
    TNetworkOptions no;
    no.listener = [this](const TNetEvent& e) { client_->HandleNetEvent(e); };
    net_ = std::make_unique<TNetwork>(no);
    auto tap = std::make_unique<TTapSocket>(address, record);
    tap_ = tap.get();
    net_->Open(std::move(tap));
    TLobbyClientOptions c;
    c.network = net_.get();
    c.serverAddress = AddressText(server.Address());
    c.serverKey = server.Key();
    c.serverConfigPath = "";
    c.hooks = THeadlessPlayer::Hooks(ptr_);
    c.useDefaultHooks = false;
    client_ = std::make_unique<TLobbyClient>(c);
    THeadlessOptions h;
    h.login = login;
    h.password = server.Password(login);
    h.seek = false;
    player_ = std::make_unique<THeadlessPlayer>(*client_, h);
    ptr_ = player_.get();
}

void TPlayer::Step() {
    net_->Step();
    player_->Poll();
}

TLoginProbe::TLoginProbe(const TServer& server, const std::string& login, uint32_t address)
    : server_(server), login_(login), address_(address) {}

void TLoginProbe::Step() {
    const int64_t now = TickCount();
    if (!player_) {
        if (now < nextAt_) return;
        player_ = std::make_unique<TPlayer>(server_, login_, address_);
        started_ = now;
        return;
    }
    player_->Step();
    const bool in = player_->InLobby() && !player_->Client().PlayersCopy().empty();
    if (in || player_->Failed() || now - started_ > 10000) {
        times_.push_back(now - started_);
        if (!in) ++failures_;
        player_->Client().Logout();
        player_->Step();
        player_.reset();
        nextAt_ = now + 500;
    }
}

void RunAttack(TServer& server, TLoginProbe& probe, int seconds,
               const std::function<void(int64_t)>& step, TResult& result) {
    const uint64_t logBefore = server.LogBytes();
    const double cpuBefore = server.CpuSeconds();
    const int64_t start = TickCount();
    int64_t nextSample = start;
    long peak = 0;
    for (int64_t now = start; now - start < seconds * 1000LL; now = TickCount()) {
        step(now - start);
        probe.Step();
        if (now >= nextSample) {
            peak = std::max(peak, server.RssKb());
            nextSample = now + 100;
        }
        SleepMs(1);
    }
    const double wall = (TickCount() - start) / 1000.0;
    result.peakRssKb = std::max(peak, server.RssKb());
    result.cpuPercent = 100 * (server.CpuSeconds() - cpuBefore) / wall;
    result.logBytes = server.LogBytes() - logBefore;
    std::vector<int64_t> t = probe.Times();
    result.logins = static_cast<int>(t.size());
    result.loginFailures = probe.Failures();
    if (!t.empty()) {
        std::sort(t.begin(), t.end());
        result.loginMaxMs = t.back();
        result.loginMedianMs = t[t.size() / 2];
    }
}

}  // namespace orv::attack

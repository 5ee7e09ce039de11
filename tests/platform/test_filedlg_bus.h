#pragma once

// A private session bus for one test, with the fake file chooser on it. The
// bus has no service folders, so nothing of the machine's own starts on it.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <ftw.h>

#include "ChildProcess.h"
#include "SessionBus.h"

// Removes a folder with everything in it.
inline void RemoveTree(const std::string& path) {
    nftw(
        path.c_str(), [](const char* p, const struct stat*, int, FTW*) { return remove(p); }, 16, FTW_DEPTH | FTW_PHYS);
}

// Sets an environment variable for a scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (old) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

class PrivateSessionBus {
public:
    // Starts the bus and points DBUS_SESSION_BUS_ADDRESS of this process at it.
    bool Start() {
        char dir[] = "/tmp/filedlg-bus-XXXXXX";
        if (!mkdtemp(dir)) return false;
        dir_ = dir;
        if (!bus_.Start(dir_)) return false;
        address_ = bus_.Address();
        busAddress_ = std::make_unique<ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", address_);
        return true;
    }
    // Starts the fake chooser; what it is asked goes to Record().
    bool StartChooser(const std::vector<std::string>& modeAndUri) {
        std::vector<std::string> argv{FAKE_FILE_CHOOSER, dir_ + "/record"};
        argv.insert(argv.end(), modeAndUri.begin(), modeAndUri.end());
        std::string ready;
        return chooser_.Start(argv, {"DBUS_SESSION_BUS_ADDRESS=" + address_}, ready) && ready == "ready";
    }
    void StopChooser() { chooser_.Stop(); }
    std::string Record() const {
        std::ifstream in(dir_ + "/record");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    ~PrivateSessionBus() {
        chooser_.Stop();
        bus_.Stop();
        busAddress_.reset();
        if (!dir_.empty()) RemoveTree(dir_);
    }

private:
    SessionBus bus_;
    ChildProcess chooser_;
    std::string dir_;
    std::string address_;
    std::unique_ptr<ScopedEnv> busAddress_;
};

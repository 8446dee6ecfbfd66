// A throw-away simulated host for tests: makes a private temporary directory,
// creates a host in it from a description, points KEP_SIMHOST at it (so the
// seam in this process and programs the test starts both use it) and
// reloads the simulation. KEP_SIMHOST always names the newest host still
// alive: the destructor of that host points it at the next newest one and
// reloads (unsets it when none is left, as every test starts without one), so
// replacing a host (host_ = std::make_unique<TempSimHost>(...), which makes
// the new one before the old one goes) keeps the new one in use. The
// destructor of an older host changes nothing but its own directory, which
// it removes.
#pragma once

#include <map>
#include <string>

class TempSimHost {
public:
    // An empty description gives a host without adapters ("[host]" only).
    // files: name -> bytes, written into the host directory before the host
    // is created (the image files its description names).
    explicit TempSimHost(const std::string &description = std::string(),
                         const std::map<std::string, std::string> &files = {});
    ~TempSimHost();
    TempSimHost(const TempSimHost &) = delete;
    TempSimHost &operator=(const TempSimHost &) = delete;

    // Whether the host was created; Error() says why not.
    bool Ok() const { return m_error.empty(); }
    const std::string &Error() const { return m_error; }

    // The host directory (holds host.ini, root/ and state/).
    const std::string &Directory() const { return m_directory; }
    // Where a host path ("/etc/vmware/esx.conf") lives on this machine.
    std::string RootPath(const std::string &hostPath) const;

    // Sets a fault switch in host.ini ("off" removes it) and reloads; false
    // (with the reason in *error when given) for a bad switch.
    bool SetFault(const std::string &name, const std::string &value, std::string *error = nullptr);
    // Drops the simulation's per-process state and loads the host again.
    void Reload();

private:
    std::string m_base;
    std::string m_directory;
    std::string m_error;
};

// Removes a directory tree without following symbolic links.
void RemoveTree(const std::string &path);
// A new private directory "<TMPDIR or /tmp>/<Prefix>XXXXXX"; empty when it
// cannot be made.
std::string MakeTempDirectory(const std::string &Prefix);

#include "router/testing/nodes.h"

#include "platform/base/files.h"
#include "platform/base/text.h"
#include "platform/registry/registry.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <thread>

namespace router_testing {

namespace {

int Run(const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool WaitUntil(const std::function<bool()>& cond, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return cond();
}

std::string NodesScript() { return std::string(PRAVIK_SOURCE_DIR) + "/router/testing/qbx_nodes.sh"; }

TestNodes::TestNodes() { Make({"NODEA", "NODEB"}); }

TestNodes::TestNodes(const std::vector<std::string>& hosts) { Make(hosts); }

void TestNodes::Make(const std::vector<std::string>& hosts) {
  if (geteuid() != 0) {
    unavailable_ = "test nodes need root (network namespaces); skipped";
    return;
  }
  if (access("/usr/sbin/ip", X_OK) != 0 && access("/sbin/ip", X_OK) != 0 && access("/usr/bin/ip", X_OK) != 0) {
    unavailable_ = "test nodes need the ip program; skipped";
    return;
  }
  std::random_device rd;
  unsigned tag = (rd() ^ static_cast<unsigned>(getpid())) & 0xFFFFFF;
  std::string net = "10." + std::to_string(100 + (tag >> 16) % 100) + "." + std::to_string(tag & 0xFF) + ".";
  std::vector<std::string> args = {NodesScript()};
  for (size_t i = 0; i < hosts.size(); ++i) {
    std::ostringstream ns;
    ns << "qbxt" << tag << static_cast<char>('a' + i);
    ns_.push_back(ns.str());
    addrs_.push_back(net + std::to_string(i + 1));
    hosts_.push_back(hosts[i]);
  }
  dir_ = std::filesystem::temp_directory_path() / ("qbx_nodes_" + std::to_string(tag));
  std::filesystem::create_directories(dir_);
  if (hosts.size() == 2) {
    args.insert(args.end(), {"pair", ns_[0], addrs_[0], ns_[1], addrs_[1]});
  } else {
    switch_ = "qbxt" + std::to_string(tag) + "s";
    args.insert(args.end(), {"star", switch_});
    for (size_t i = 0; i < ns_.size(); ++i) args.insert(args.end(), {ns_[i], addrs_[i]});
  }
  if (Run(args) != 0) {
    std::vector<std::string> del = {NodesScript(), "delete"};
    del.insert(del.end(), ns_.begin(), ns_.end());
    if (!switch_.empty()) del.push_back(switch_);
    Run(del);
    ns_.clear();
    unavailable_ = "test nodes could not be created (ip netns); skipped";
  }
}

TestNodes::~TestNodes() {
  for (pid_t p : pids_) Kill(p);
  if (!ns_.empty()) {
    std::vector<std::string> del = {NodesScript(), "delete"};
    del.insert(del.end(), ns_.begin(), ns_.end());
    if (!switch_.empty()) del.push_back(switch_);
    Run(del);
  }
  std::error_code ec;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

bool TestNodes::SetLinks(char node, bool up) {
  bool ok = Run({NodesScript(), "link", ns_.at(static_cast<size_t>(node - 'a')), up ? "up" : "down"}) == 0;
  for (size_t i = 0; i < ns_.size(); ++i) {
    if (static_cast<char>('a' + i) == node) continue;
    ok = Run({NodesScript(), up ? "mend" : "cut", ns_[i], address(node)}) == 0 && ok;
  }
  return ok;
}

bool TestNodes::Cut(char a, char b, bool cut) {
  const char* how = cut ? "cut" : "mend";
  return Run({NodesScript(), how, ns_.at(static_cast<size_t>(a - 'a')), address(b)}) == 0 &&
         Run({NodesScript(), how, ns_.at(static_cast<size_t>(b - 'a')), address(a)}) == 0;
}

bool TestNodes::Hold(char a, char b, bool hold) {
  const char* how = hold ? "hold" : "unhold";
  return Run({NodesScript(), how, ns_.at(static_cast<size_t>(a - 'a')), address(b)}) == 0 &&
         Run({NodesScript(), how, ns_.at(static_cast<size_t>(b - 'a')), address(a)}) == 0;
}

std::string TestNodes::SecondAddress(char node, const std::string& name) {
  const size_t at = static_cast<size_t>(node - 'a');
  const std::string& first = addrs_.at(at);
  const std::string addr = first.substr(0, first.rfind('.') + 1) + std::to_string(101 + at);
  if (Run({NodesScript(), "second", ns_.at(at), addr}) != 0) return "";
  for (size_t i = 0; i < ns_.size(); ++i)
    if (i != at && Run({NodesScript(), "cut", ns_[i], first}) != 0) return "";
  extra_hosts_.push_back(addr + " " + name);
  return addr;
}

void TestNodes::AddName(char node, const std::string& name) { extra_hosts_.push_back(address(node) + " " + name); }

void TestNodes::DropName(const std::string& name) {
  auto named = [&](const std::string& line) {
    return line.size() > name.size() && line.compare(line.size() - name.size(), name.size(), name) == 0 &&
           line[line.size() - name.size() - 1] == ' ';
  };
  extra_hosts_.erase(std::remove_if(extra_hosts_.begin(), extra_hosts_.end(), named), extra_hosts_.end());
  for (size_t i = 0; i < hosts_.size(); ++i) {
    const std::filesystem::path file = Home(static_cast<char>('a' + i)) / "hosts";
    std::ifstream in(file);
    if (!in) continue;
    std::string kept, line;
    while (std::getline(in, line))
      if (!named(line)) kept += line + "\n";
    in.close();
    std::ofstream(file, std::ios::in | std::ios::out | std::ios::trunc) << kept;
  }
}

bool TestNodes::UserName(const std::string& name) {
  std::string list;
  if (platform::ReadRegularFile("/etc/passwd", 1 << 20, &list) != platform::ReadFileStatus::kOk) return false;
  // Each line is "name:password:uid:...": the one of uid 0 gets the name.
  std::string renamed, line;
  bool found = false;
  std::istringstream in(list);
  while (std::getline(in, line)) {
    const size_t first = line.find(':'), second = first == std::string::npos ? first : line.find(':', first + 1);
    if (!found && second != std::string::npos && line.compare(second, 3, ":0:") == 0) {
      line = name + line.substr(first);
      found = true;
    }
    renamed += line + "\n";
  }
  if (!found) return false;
  for (size_t i = 0; i < hosts_.size(); ++i) {
    const std::filesystem::path home = Home(static_cast<char>('a' + i));
    std::filesystem::create_directories(home);
    if (!platform::WriteFileAtomically(home / "passwd", renamed)) return false;
  }
  return true;
}

pid_t TestNodes::Start(char node, const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  std::string ns = ns_.at(static_cast<size_t>(node - 'a'));
  std::filesystem::path home = Home(node);
  std::vector<std::string> args = {NodesScript(), "run", ns, host(node), home.string()};
  for (const auto& e : env) args.push_back(e);
  for (const auto& a : argv) args.push_back(a);
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    std::filesystem::create_directories(home / "root");
    // Programs of the node started side by side read it (and mount it as
    // their /etc/hosts) while this one starts: it is replaced only when it
    // changes, and then renamed into place whole.
    std::string hosts = "127.0.0.1 localhost\n";
    for (size_t i = 0; i < addrs_.size(); ++i) hosts += addrs_[i] + " " + hosts_[i] + "\n";
    for (const auto& line : extra_hosts_) hosts += line + "\n";
    std::ifstream old(home / "hosts");
    const std::string was((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
    if (was != hosts) platform::WriteFileAtomically(home / "hosts", hosts);
    // The node's own registry: its installation and journal folders.
    setenv("WINDIR", home.c_str(), 1);
    namespace reg = platform::registry;
    reg::WriteString(reg::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarventcorp\\QBX\\ROOT", "", (home / "root").string());
    // A cluster member's journal folder is on the cluster's shared disk:
    // its cluster locks lie there, where the other members see them.
    const std::filesystem::path journal =
        cluster_.find(node) != std::string::npos ? ClusterDisk() / "journal" : home / "journal";
    std::filesystem::create_directories(journal);
    reg::WriteString(reg::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarventcorp\\QBX\\JOURNAL", "", journal.string());
    std::string out = (dir_ / ("out_" + std::to_string(getpid()))).string();
    FILE* f = std::freopen(out.c_str(), "w", stdout);
    if (f) dup2(fileno(stdout), 2);
    std::vector<char*> v;
    for (const auto& a : args) v.push_back(const_cast<char*>(a.c_str()));
    v.push_back(nullptr);
    execvp(v[0], v.data());
    _exit(127);
  }
  if (pid > 0) pids_.push_back(pid);
  return pid;
}

void TestNodes::InRegistryOf(char node, const std::function<void()>& write) const {
  const std::filesystem::path home = Home(node);
  std::filesystem::create_directories(home);
  const char* old = std::getenv("WINDIR");
  const std::string saved = old ? old : "";
  setenv("WINDIR", home.c_str(), 1);
  write();
  if (old) setenv("WINDIR", saved.c_str(), 1);
  else unsetenv("WINDIR");
}

void TestNodes::SetJournalDisks(char node, const std::string& disks) const {
  InRegistryOf(node, [&] {
    platform::registry::WriteString(platform::registry::HKEY_LOCAL_MACHINE,
                                    "SOFTWARE\\Tarventcorp\\QBX\\JOURNAL_DISKS", "", disks);
  });
}

std::filesystem::path TestNodes::ClusterDisk() const { return dir_ / "cluster_disk"; }

void TestNodes::JournalDisk(char node) const {
  if (cluster_.find(node) != std::string::npos) {
    SetJournalDisks(node, ClusterDisk().string() + "/");
    return;
  }
  const std::filesystem::path disk = Home(node) / "disk";
  std::filesystem::create_directories(disk);
  SetJournalDisks(node, disk.string() + "/");
}

std::string TestNodes::Cluster(const std::vector<char>& members) {
  std::filesystem::create_directories(ClusterDisk());
  cluster_.assign(members.begin(), members.end());
  namespace reg = platform::registry;
  for (char n : members) {
    JournalDisk(n);
    // The cluster product, installed and running, with the cluster's name
    // and its members, as the kernel reads them.
    InRegistryOf(n, [&] {
      reg::HKEY key = nullptr;
      if (reg::RegCreateKey(reg::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarventcorp\\Quendral", &key) == reg::ERROR_SUCCESS)
        reg::RegCloseKey(key);
      const std::string service = "SYSTEM\\CurrentControlSet\\Services\\Velquard";
      reg::WriteDword(reg::HKEY_LOCAL_MACHINE, service, "Start", 2);          // started automatically
      reg::WriteDword(reg::HKEY_LOCAL_MACHINE, service, "Type", 0x10);        // a process of its own
      reg::WriteDword(reg::HKEY_LOCAL_MACHINE, service, "CurrentState", 4);  // running
      reg::WriteString(reg::HKEY_LOCAL_MACHINE, service + "\\Parameters", "ClusterName", "QBXTESTCLUSTER");
      for (char m : members) {
        const std::string member = "SYSTEM\\CurrentControlSet\\Services\\Vqrd\\Database\\Nodes\\" + host(m);
        if (reg::RegCreateKey(reg::HKEY_LOCAL_MACHINE, member.c_str(), &key) == reg::ERROR_SUCCESS)
          reg::RegCloseKey(key);
      }
    });
  }
  return ClusterDisk().string() + "/";
}

std::vector<std::string> TestNodes::RunPrefix(char node) const {
  std::filesystem::path home = Home(node);
  return {NodesScript(), "run", ns_.at(static_cast<size_t>(node - 'a')), host(node), home.string()};
}

std::string TestNodes::Output(pid_t pid) const {
  std::ifstream in(dir_ / ("out_" + std::to_string(pid)));
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TestNodes::WaitFor(pid_t pid, const std::string& text, double seconds) const {
  return WaitUntil([&] { return Output(pid).find(text) != std::string::npos; }, seconds);
}

void TestNodes::Kill(pid_t pid) {
  if (pid <= 0) return;
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  for (auto& p : pids_)
    if (p == pid) p = -1;
}

std::string TestNodes::RunToEnd(char node, const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                double seconds) {
  pid_t pid = Start(node, argv, env);
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      Kill(pid);
      return Output(pid) + "\n(timed out)";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (auto& p : pids_)
    if (p == pid) p = -1;
  return Output(pid);
}

std::vector<pid_t> TestNodes::RoleProcesses(char node, const std::string& role) const {
  auto read = [](const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  std::vector<pid_t> out;
  std::string windir = "WINDIR=" + Home(node).string() + '\0';
  std::string become = std::string("become") + '\0' + role + '\0';
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    std::string name = e.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (read(e.path() / "cmdline").find(become) == std::string::npos) continue;
    if (read(e.path() / "environ").find(windir) == std::string::npos) continue;
    out.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return out;
}

bool TestNodes::KillRole(char node, const std::string& role, int seconds) const {
  for (pid_t p : RoleProcesses(node, role)) {
    kill(p, SIGKILL);
    waitpid(p, nullptr, 0);
  }
  return WaitUntil([&] { return RoleProcesses(node, role).empty(); }, seconds);
}

}  // namespace router_testing

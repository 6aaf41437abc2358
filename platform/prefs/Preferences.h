#pragma once
// The per-user preferences: persistent named texts in one file, by default
// "$XDG_CONFIG_HOME/sprocall/preferences" (else "~/.config/sprocall/preferences").
//
// The file is re-read on every lookup, so what another running instance wrote is seen at once.
// A change re-reads the file, applies itself and replaces the file atomically (a temporary file
// renamed over it) while holding an exclusive flock on "<file>.lock", so two instances never
// lose each other's changes.
//
// File format: one "key=value" per line; "%", "=", CR and LF inside keys and values are written
// as "%25", "%3D", "%0D" and "%0A", so any text (a host name a page reported, say) is one key.
// Lines without "=" and lines starting with "#" are ignored. Thread-safe: no state besides the path.

#include <map>
#include <string>

namespace nuv {

class Preferences {
 public:
  explicit Preferences(std::string path = defaultPath());

  /// "$XDG_CONFIG_HOME/sprocall/preferences", or "$HOME/.config/sprocall/preferences".
  static std::string defaultPath();
  /// The program's configuration folder: "$XDG_CONFIG_HOME/sprocall", or
  /// "$HOME/.config/sprocall".
  static std::string configFolder();

  const std::string& path() const { return path_; }

  /// The stored text of the key; false (out untouched) when missing or unreadable.
  bool getString(const std::string& key, std::string& out) const;
  /// True only for a stored "true" or "1"; false for a missing key or any other value.
  bool getBool(const std::string& key) const;

  /// Stores the value under the key. False when the file cannot be written.
  bool setString(const std::string& key, const std::string& value);
  bool setBool(const std::string& key, bool value) { return setString(key, value ? "true" : "false"); }
  /// Deletes the key; true when it is gone afterwards (also when it was not there).
  bool remove(const std::string& key);

  /// Every stored entry.
  std::map<std::string, std::string> readAll() const;

  static std::string escape(const std::string& text);
  /// The text back; a "%" not followed by two hex digits stays as it is.
  static std::string unescape(const std::string& text);

 private:
  bool change(const std::string& key, const std::string* value);

  std::string path_;
};

}  // namespace nuv

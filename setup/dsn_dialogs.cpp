#include "setup/dsn_dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "odbc/driver/strings.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"
#ifdef PRAVIK_WITH_QT
#include <optional>

#include "platform/forms/qt/renderer.h"
#endif
#include "setup/odbcinst_calls.h"

namespace setup::kelstrup {

using namespace platform::forms;

namespace {

ConfigureDlg* g_configure = nullptr;
GlobalOptionsDlg* g_global = nullptr;

// Dialog units of "MS Sans Serif" 8 to twips: 4 units are 6 pixels across,
// 8 units are 13 pixels down, at 15 twips a pixel.
Twips DlgX(int x) { return x * 45 / 2; }
Twips DlgY(int y) { return y * 195 / 8; }

void Place(Control& c, int x, int y, int w, int h) { c.Move(DlgX(x), DlgY(y), DlgX(w), DlgY(h)); }

void DialogFrame(Form& f, const char* caption, int x, int y, int w, int h) {
  f.Caption = caption;
  f.BorderStyle = 3;
  f.MinButton = false;
  f.MaxButton = false;
  f.Font.name = "MS Sans Serif";
  f.Font.size = 8;
  f.Move(DlgX(x), DlgY(y));
  f.SetClientSize(DlgX(w), DlgY(h));
}

void Edit(TextBox& t, int x, int y, int w, int h, int tab) {
  Place(t, x, y, w, h);
  t.TabIndex = tab;
}

// Copies a field into a slot, up to 255 characters.
void ReadField(const TextBox& t, int slot) {
  std::snprintf(_aAttr[slot].szAttr, sizeof _aAttr[slot].szAttr, "%s", t.Text().c_str());
}

// Leaves a supplied slot as it is; fills any other from `fallback`.
template <class F>
void FillSlot(int slot, F fallback) {
  if (_aAttr[slot].fSupplied) return;
  std::string value = fallback();
  std::snprintf(_aAttr[slot].szAttr, sizeof _aAttr[slot].szAttr, "%s", value.c_str());
}

std::string DsnKey(const char* key) { return InstallerProfileString(_aAttr[KEY_DSN].szAttr, key, "", kOdbcIni); }

Form* FormOfHandle(HWND handle) {
  long id = static_cast<long>(reinterpret_cast<std::intptr_t>(handle));
  for (Form* f : Forms())
    if (f->hWnd() == id) return f;
  return nullptr;
}

bool IsTrue(const char* value) {
  return iStrICmp(value, "True") == 0 || iStrICmp(value, "on") == 0 || iStrICmp(value, "yes") == 0 ||
         iStrICmp(value, "1") == 0;
}

}  // namespace

ConfigureDlg* OpenConfigureDialog() { return g_configure; }
GlobalOptionsDlg* OpenGlobalOptionsDialog() { return g_global; }

void _CenterDialog(Form& dialog, const Form* owner) {
  Twips sw = Screen().Width, sh = Screen().Height;
  Twips ol = owner ? owner->Left : 0, ot = owner ? owner->Top : 0;
  Twips ow = owner ? owner->Width : sw, oh = owner ? owner->Height : sh;
  Twips w = dialog.Width, h = dialog.Height;
  Twips x = ol + (ow - w) / 2, y = ot + (oh - h) / 2;
  if (x < 0) x = 0;
  else if (x + w > sw) x = sw - w;
  if (y < 0) y = 0;
  else if (y + h > sh) y = sh - h;
  dialog.Move(x, y);
}

// ---- dialog 100 -------------------------------------------------------------

ConfigureDlg::ConfigureDlg() : Form("ConfigureDlg") {
  DialogFrame(*this, "ODBC Over QBX Setup", 8, 32, 275, 190);
  name_label.Caption = "Data Source &Name";
  Place(name_label, 3, 10, 64, 8);
  Edit(name_edit, 70, 8, 130, 12, 1);
  desc_label.Caption = "&Description";
  Place(desc_label, 3, 26, 64, 8);
  Edit(desc_edit, 70, 24, 130, 12, 3);
  user_group.Caption = "User";
  Place(user_group, 2, 43, 198, 42);
  user_label.Caption = "&User Name";
  Place(user_label, 7, 53, 48, 8);
  Edit(user_edit, 70, 51, 125, 12, 6);
  password_label.Caption = "&Password";
  Place(password_label, 7, 69, 48, 8);
  Edit(password_edit, 70, 67, 125, 12, 8);
  server_group.Caption = "Server";
  Place(server_group, 2, 94, 198, 58);
  facility_label.Caption = "&Facility";
  Place(facility_label, 7, 104, 60, 8);
  Edit(facility_edit, 70, 102, 125, 12, 11);
  access_label.Caption = "&Access";
  Place(access_label, 7, 120, 60, 8);
  Edit(access_edit, 70, 118, 125, 12, 13);
  server_label.Caption = "&Server";
  Place(server_label, 7, 136, 60, 8);
  Edit(server_edit, 70, 134, 75, 12, 15);
  translation_group.Caption = "Translation";
  Place(translation_group, 2, 161, 198, 25);
  Place(translator_label, 7, 171, 60, 8);
  select.Caption = "S&elect";
  Place(select, 207, 168, 66, 14);
  select.TabIndex = 18;
  ok.Caption = "OK";
  ok.Default = true;
  Place(ok, 223, 8, 50, 14);
  ok.TabIndex = 19;
  cancel.Caption = "Cancel";
  cancel.Cancel = true;
  Place(cancel, 223, 25, 50, 14);
  cancel.TabIndex = 20;
  help.Caption = "&Help";
  Place(help, 223, 42, 50, 14);
  help.TabIndex = 21;
  global_options.Caption = "&Global Options...";
  Place(global_options, 207, 138, 66, 14);
  global_options.TabIndex = 22;
  // Each group box holds its labels and fields, placed within it.
  auto hold = [](Frame& group, std::initializer_list<Control*> controls) {
    for (Control* c : controls) {
      c->SetContainer(&group);
      c->Move(c->Left - group.Left, c->Top - group.Top);
    }
  };
  hold(user_group, {&user_label, &user_edit, &password_label, &password_edit});
  hold(server_group, {&facility_label, &facility_edit, &access_label, &access_edit, &server_label, &server_edit});
  hold(translation_group, {&translator_label});

  LoadEvent += [this] { Init(); };
  QueryUnload += [this](bool&, int mode) {
    if (mode == vbFormControlMenu) end_code = 2;
  };
  name_edit.Change += [this] {
    _fDSNValid = !name_edit.Text().empty();
    UpdateOk();
  };
  facility_edit.Change += [this] {
    _fFacilityValid = !facility_edit.Text().empty();
    UpdateOk();
  };
  ok.Click += [this] {
    if (!_fDefault) ReadField(name_edit, KEY_DSN);
    ReadField(desc_edit, KEY_DESC);
    ReadField(facility_edit, KEY_FACILITY);
    ReadField(access_edit, KEY_ACCESS);
    ReadField(server_edit, KEY_SERVER);
    ReadField(user_edit, KEY_USERNAME);
    saved = _fSetDSNAttributes(reinterpret_cast<HWND>(static_cast<std::intptr_t>(hWnd())));
    End(1);
  };
  cancel.Click += [this] { End(2); };
  select.Click += [this] {
    std::uint32_t option = _aAttr[KEY_TRANSOPTION].szAttr[0]
                               ? static_cast<std::uint32_t>(std::strtol(_aAttr[KEY_TRANSOPTION].szAttr, nullptr, 10))
                               : 0;
    std::uint16_t name_length = 0, path_length = 0;
    if (InstallerGetTranslator(reinterpret_cast<void*>(static_cast<std::intptr_t>(hWnd())),
                               _aAttr[KEY_TRANSNAME].szAttr, sizeof _aAttr[KEY_TRANSNAME].szAttr, &name_length,
                               _aAttr[KEY_TRANSDLL].szAttr, sizeof _aAttr[KEY_TRANSDLL].szAttr, &path_length,
                               &option)) {
      if (name_length == 0) {
        for (int slot = KEY_TRANSNAME; slot <= KEY_TRANSOPTION; ++slot) _aAttr[slot].szAttr[0] = '\0';
      } else {
        std::snprintf(_aAttr[KEY_TRANSOPTION].szAttr, sizeof _aAttr[KEY_TRANSOPTION].szAttr, "%ld",
                      static_cast<long>(option));
      }
      translator_label.Caption = _aAttr[KEY_TRANSNAME].szAttr;
    }
  };
  help.Click += [] { ShowHelp("merodix.hlp", 1000); };
  global_options.Click += [this] {
    if (MsgBox("This step will set new values for all data sources using \"ODBC Over QBX\". Do you wish to "
               "continue?",
               vbYesNo | vbCritical, "Global Settings for QBX") != vbYes)
      return;
    GlobalOptionsDlg options;
    options.SetOwnerForm(this);
    g_global = &options;
    struct Clear {
      ~Clear() { g_global = nullptr; }
    } clear;
    options.Show(vbModal);
  };
}

void ConfigureDlg::UpdateOk() { ok.SetEnabled(_fDSNValid && _fFacilityValid); }

void ConfigureDlg::End(int code) {
  end_code = code;
  Unload();
}

void ConfigureDlg::Init() {
  _CenterDialog(*this, FormOfHandle(_hWndParent));
  password_label.SetEnabled(false);
  password_edit.SetEnabled(false);
  if (_fDefault) {
    name_label.SetEnabled(false);
    name_edit.SetEnabled(false);
    name_edit.SetText("");
    std::snprintf(_aAttr[KEY_DSN].szAttr, sizeof _aAttr[KEY_DSN].szAttr, "Default");
  } else {
    name_edit.SetText(_aAttr[KEY_DSN].szAttr);
  }
  name_edit.MaxLength = 32;
  FillSlot(KEY_DESC, [] { return _fNewDSN ? std::string(LoadString(200)) : DsnKey("Description"); });
  desc_edit.SetText(_aAttr[KEY_DESC].szAttr);
  desc_edit.MaxLength = 80;
  FillSlot(KEY_USERNAME, [] { return DsnKey("UserName"); });
  user_edit.SetText(_aAttr[KEY_USERNAME].szAttr);
  user_edit.MaxLength = 32;
  FillSlot(KEY_FACILITY, [] { return _fNewDSN ? std::string(LoadString(201)) : DsnKey("Facility"); });
  facility_edit.SetText(_aAttr[KEY_FACILITY].szAttr);
  facility_edit.MaxLength = 31;
  FillSlot(KEY_ACCESS, [] { return DsnKey("Access"); });
  access_edit.SetText(_aAttr[KEY_ACCESS].szAttr);
  access_edit.MaxLength = 31;
  FillSlot(KEY_SERVER, [] { return _fNewDSN ? std::string(LoadString(202)) : DsnKey("Server"); });
  server_edit.SetText(_aAttr[KEY_SERVER].szAttr);
  server_edit.MaxLength = 10;
  FillSlot(KEY_TRANSNAME, [] { return _fNewDSN ? std::string() : DsnKey("TranslationName"); });
  translator_label.Caption = _aAttr[KEY_TRANSNAME].szAttr;
  FillSlot(KEY_TRANSDLL, [] { return _fNewDSN ? std::string() : DsnKey("TranslationDLL"); });
  FillSlot(KEY_TRANSOPTION, [] { return _fNewDSN ? std::string() : DsnKey("TranslationOption"); });
  _fDSNValid = _aAttr[KEY_DSN].szAttr[0] != '\0';
  _fFacilityValid = _aAttr[KEY_FACILITY].szAttr[0] != '\0';
  UpdateOk();
}

int RunConfigureDialog(HWND owner, bool* saved) {
#ifdef PRAVIK_WITH_QT
  // A caller that passes its window and answers the form run time's
  // windows no other way gets the dialogs in real windows on its display.
  std::optional<qt::Renderer> renderer;
  std::optional<qt::WindowUser> person;
  if (owner != nullptr && CurrentUserAgent() == nullptr && qt::DisplayUnreachable().empty()) {
    qt::EnsureApplication(false);
    renderer.emplace();
    person.emplace(*renderer);
  }
#endif
  ConfigureDlg dialog;
  // The caller's window owns the dialog when it is one of this run time's.
  dialog.SetOwnerForm(FormOfHandle(owner));
  g_configure = &dialog;
  struct Clear {
    ~Clear() { g_configure = nullptr; }
  } clear;
  try {
    dialog.Show(vbModal);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ODBC Over QBX Setup: the dialog ended: %s\n", e.what());
    // A run time that cannot hold a modal dialog (no one to answer it)
    // ends it as cancelled.
    if (dialog.Loaded()) dialog.Unload();
    *saved = false;
    return 2;
  }
  *saved = dialog.saved;
  return dialog.end_code;
}

// ---- dialog 150 -------------------------------------------------------------

GlobalOptionsDlg::GlobalOptionsDlg() : Form("GlobalOptionsDlg") {
  DialogFrame(*this, "Global QBX Setup Options", 8, 32, 264, 92);
  wbuf_label.Caption = "&Send Buffer Size";
  Place(wbuf_label, 3, 10, 72, 8);
  Edit(wbuf_edit, 80, 8, 75, 12, 1);
  rbuf_label.Caption = "&Receive Buffer Size";
  Place(rbuf_label, 3, 26, 72, 8);
  Edit(rbuf_edit, 80, 24, 75, 12, 3);
  cache_label.Caption = "&Cache Size (KBytes)";
  Place(cache_label, 3, 42, 72, 8);
  Edit(cache_edit, 80, 40, 75, 12, 5);
  encode_label.Caption = "&Encoding DLL";
  Place(encode_label, 3, 58, 72, 8);
  Edit(encode_edit, 80, 56, 125, 12, 7);
  authorize.Caption = "&Authorization Required";
  Place(authorize, 80, 74, 128, 10);
  authorize.TabIndex = 8;
  ok.Caption = "OK";
  ok.Default = true;
  Place(ok, 212, 7, 50, 14);
  ok.TabIndex = 9;
  cancel.Caption = "Cancel";
  cancel.Cancel = true;
  Place(cancel, 212, 23, 50, 14);
  cancel.TabIndex = 10;
  browse.Caption = "&Browse...";
  Place(browse, 212, 39, 50, 14);
  browse.TabIndex = 11;

  LoadEvent += [this] { Init(); };
  ok.Click += [this] {
    struct Field {
      const char* key;
      TextBox* edit;
    };
    for (Field f : {Field{"WBufSize", &wbuf_edit}, Field{"RBufSize", &rbuf_edit}, Field{"UserBufferKB", &cache_edit},
                    Field{"Encode", &encode_edit}}) {
      std::string text = f.edit->Text().substr(0, 255);
      // A line break would start another key of the driver's section.
      if (!text.empty() && text.find_first_of("\r\n") == std::string::npos)
        InstallerWriteProfileString(kDriverSection, f.key, text.c_str(), kOdbcInstIni);
    }
    InstallerWriteProfileString(kDriverSection, "Authorize", authorize.Value() == vbChecked ? "True" : "False",
                                kOdbcInstIni);
    InstallerWriteProfileString(kDriverSection, "Asynchronous", _pszAsynchronous, kOdbcInstIni);
    End(1);
  };
  cancel.Click += [this] { End(2); };
}

void GlobalOptionsDlg::End(int code) {
  end_code = code;
  Unload();
}

void GlobalOptionsDlg::Init() {
  _CenterDialog(*this, g_configure);
  browse.SetEnabled(false);
  struct Field {
    const char* key;
    int v3, v2;
    TextBox* edit;
  };
  for (Field f : {Field{"WBufSize", 206, 203, &wbuf_edit}, Field{"RBufSize", 207, 204, &rbuf_edit},
                  Field{"UserBufferKB", 208, 205, &cache_edit}}) {
    std::string value = InstallerProfileString(kDriverSection, f.key, LoadString(_fQbxV3 ? f.v3 : f.v2), kOdbcInstIni);
    if (!value.empty()) f.edit->SetText(value);
    f.edit->MaxLength = 10;
  }
  std::string encode = InstallerProfileString(kDriverSection, "Encode", "", kOdbcInstIni);
  if (!encode.empty()) encode_edit.SetText(encode);
  encode_edit.MaxLength = 10;
  std::string asynchronous = InstallerProfileString(kDriverSection, "Asynchronous", "True", kOdbcInstIni);
  std::snprintf(_pszAsynchronous, sizeof _pszAsynchronous, "%s", asynchronous.c_str());
  std::string auth = InstallerProfileString(kDriverSection, "Authorize", LoadString(209), kOdbcInstIni);
  if (!auth.empty()) authorize.SetValue(IsTrue(auth.c_str()) ? vbChecked : vbUnchecked);
}

}  // namespace setup::kelstrup

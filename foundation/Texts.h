#pragma once
// The table of interface texts: every text the program's code shows (messages, captions set
// from code, status lines, file-dialog filter descriptions, default names) is a process-wide
// string named by its key in the language file. Each starts as its built-in Russian text and
// is replaced by every language load (ReloadLanguage); code reads the current value where it
// needs it and caches it nowhere.
//
// The same module holds the product's name and version, the addresses of the product's web
// pages, and the paths of the four shared folders the folder browser shows by name.

#include <QString>
#include <QStringList>

#include <array>
#include <span>

// One row of the table: section and key in the language file, built-in text, the text itself.
struct TTextEntry {
  const char16_t* Section;
  const char16_t* Key;
  const char16_t* BuiltIn;
  QString* Text;
};

// All 171 texts in the order they are loaded.
std::span<const TTextEntry> InterfaceTextTable();
// The built-in text of a text of the table (its Russian default, whatever language is loaded);
// an empty string for a string that is not one of the table's.
QString BuiltInText(const QString& Text);

// "SHELL"
extern QString SHELL_VIDEO, SHELL_DOC, SHELL_IMAGES, SHELL_MUSIC;

// "Captions"
extern QString CAPTION_CLOSE, CAPTION_DURATION_MUSIC, CAPTION_DURATION_SHOW, CAPTION_DEFAULT_ICON, CAPTION_SLIDE_NUM,
    CAPTION_HIDE_AUTOTEXT, CAPTION_SHOW_AUTOTEXT, CAPTION_SCREEN_PROPORTION, CAPTION_MUSIC_FILE, CAPTION_DURATION,
    CAPTION_STATUS_SLIDE, CAPTION_COUNT_NULL, CAPTION_SCREENS, CAPTION_TEMP_MY, CAPTION_TEXT_DEF, CAPTION_EDIT_TEMP,
    CAPTION_SIZE, CAPTION_QUALITY, CAPTION_NO_DVD_QUALITY, CAPTION_FAVORITES_NAME, CAPTION_FAVORITES_PATH,
    CAPTION_DEF_PROJECT_NAME, CAPTION_CANCEL, CAPTION_EXIF_COMMENT_DEF, CAPTION_EXIF_DESCRIP_DEF, CAPTION_VNP_FILTER,
    CAPTION_ALL_FILTER, CAPTION_EXE_FILTER, CAPTION_SCR_FILTER, CAPTION_IMG_FILTER, CAPTION_MUS_FILTER,
    CAPTION_IMG_2_FILTER, CAPTION_ICO_FILTER;

// "AboutForm": key "AboutForm.Label9.Caption"
extern QString AboutForm_Label9_Caption;

// "VERSION235"
extern QString CAPTION_EXCEPTION_1, CAPTION_EXCEPTION_2;

// "VERSION300"
extern QString CAPTION_EDIT_ADD_IMAGE, CAPTION_EDIT_REP_IMAGE, CAPTION_PARAMS, CAPTION_DYNAMIC, CAPTION_DELAY_EFFECT,
    CAPTION_EDIT_ADD_IMAGE_HINT, CAPTION_EDIT_REP_IMAGE_HINT, CAPTION_WIZ_NEXT, CAPTION_WIZ_BACK, CAPTION_WIZ_FINISH,
    CAPTION_WIZ_PAGE_1, CAPTION_WIZ_PAGE_2, CAPTION_WIZ_PAGE_3, CAPTION_EMPTY, CAPTION_WIZ_NAME, CAPTION_WIZ_INFOSTR1,
    CAPTION_WIZ_INFOSTR2;

// "EditSlideForm": key "EditSlideForm.SaveButton.Caption"; "SettingsForm": key
// "SettingsForm.Button1.Caption"
extern QString EditSlideForm_SaveButton_Caption, SettingsForm_Button1_Caption;

// "Messages"; MSG_NOT_DIR_TEMP is the message shown when a template's folder cannot be made.
extern QString MSG_NOT_CHECK_UPDATES, MSG_NONE_NEW_VERSION, MSG_NOT_OPEN_MUSIC, MSG_REPLAY_SHOW, MSG_ICON_NOT_FOUND,
    MSG_CLEAR_MUSIC, MSG_MUSIC_SYNC_TEXT_1, MSG_MUSIC_SYNC_TEXT_2, MSG_PATH_NOT_FOUND, MSG_PROJECT_CHANGE,
    MSG_FILE_NOT_FOUND, MSG_DEL_ALL_SLIDES, MSG_APPLY_THEME, MSG_DELETE_TEMPLATE_1, MSG_DELETE_TEMPLATE_2,
    MSG_NOT_FOUND_VNPEXE, MSG_SAVE_PROJECT, MSG_FILE_INVALIDE_CHAR, MSG_TEMP_REPLACE, MSG_TEMP_DEFAULT,
    MSG_EDIT_AUTOTEXT_1, MSG_EDIT_AUTOTEXT_2, MSG_DEL_IMG_SLIDE, MSG_SLIDE_CHANGE, MSG_TEXTURE_NO_LOAD, MSG_TEMP_SAVE,
    MSG_TEMP_NO_LOAD1, MSG_TEMP_NO_LOAD2, MSG_NOT_FIND_APP_DATA, MSG_NOT_READ_TEMP, MSG_NOT_DIR_TEMP, MSG_NOT_FILE_TEMP,
    MSG_NOT_THUMB_TEMP, MSG_UPDATE_ICON, MSG_NOT_SAVE_FILE, MSG_ERROR_READ, MSG_ERROR_WRITE, MSG_NOT_FOUND_IMAGE_1,
    MSG_NOT_FOUND_IMAGE_3, MSG_NOT_FOUND_IMAGE_4, MSG_BAD_PROJECT_FORMAT, MSG_NOT_LOAD_THEME, MSG_ABORT_LOAD_PROJECT,
    MSG_NOT_WRITE_FAVORITES, MSG_NOT_READ_FAVORITES;

// "VERSION271"
extern QString MSG_NOT_ADD_FILES;

// "VERSION300" again
extern QString MSG_EDIT_EFFECTS, MSG_EMPTY_FOLDER, MSG_CLEAR, MSG_WIZ_ERR_COUNT;

// "VERSION425"
extern QString CAPTION_TOTAL_SLIDES, CAPTION_PLAY, CAPTION_PAUSE, CAPTION_STRETCH_1, CAPTION_STRETCH_2,
    CAPTION_STRETCH_1_HINT, CAPTION_STRETCH_2_HINT, CAPTION_SETTINGS_1, CAPTION_SETTINGS_2, CAPTION_SETTINGS_3,
    CAPTION_SETTINGS_4, CAPTION_SETTINGS_5, CAPTION_PREV_SLIDE, CAPTION_NEXT_SLIDE, MSG_QUE_DELETE_MUSIC,
    MSG_QUE_CLEAR_APP_SETTINS, MSG_INF_CLEAR_APP_OK, MSG_INF_CLEAR_APP_FAIL, MSG_ERR_SLIDE_LOADER, MSG_QUE_AUTO_TEXT,
    MSG_QUE_RANDOM_TRANSITIONS, MSG_ERR_RANDROM_EFFECTS, MSG_QUE_RANDOM_EFFECTS, MSG_QUE_DELETE_FILE;

// "VERSION515"
extern QString MSG_EDIT_NOTLOAD_OPENGL, CAPTION_WIZ_PAGE_01, CAPTION_WIZ_PAGE_02, CAPTION_WIZ_PAGE_03,
    CAPTION_WIZ_PAGE_06, CAPTION_STRETCH_3, CAPTION_STRETCH_3_HINT, DEF_SLIDE_TITLE1, DEF_SLIDE_SUBTITLE1,
    DEF_SLIDE_TITLE_TITLE, DEF_SLIDE_TITLE_FINAL, DEF_SLIDE_SUBTITLE_TITLE, DEF_SLIDE_SUBTITLE_FINAL,
    DIR_SELECT_PHOTOS_LBL, CAPTION_WIZ_FORM;

// "Player": the self-running show's viewing prompt
extern QString PLAYER_PASSWORD_PROMPT, PLAYER_PASSWORD_WRONG;

// "Notices": the sound output that does not open (said once); a caption drawn only in part
extern QString MSG_NO_SOUND_OUTPUT, MSG_CAPTION_CLIPPED;
// "Files": why a file could not be read or written; MSG_MISSING_MEDIA lists missing files (%s)
extern QString MSG_PROJECT_DAMAGED, MSG_FILE_TOO_LARGE, MSG_NOT_REGULAR_FILE, MSG_OUT_OF_MEMORY, MSG_NO_SPACE_LEFT,
    MSG_NO_WRITE_ACCESS, MSG_MISSING_MEDIA;
// "Converter": the video converter's progress caption ("%1% - %2 left"), questions, save-dialog
// filters, errors and the box shown when the video is made
extern QString CONVERTER_PROGRESS_LEFT, CONVERTER_REPLACE, CONVERTER_MP4_FILTER, CONVERTER_DVD_FILTER, CONVERTER_FAILED,
    CONVERTER_NO_PROJECT, CONVERTER_OWN_PROJECT, CONVERTER_DONE, CONVERTER_DONE_FILE, CONVERTER_DONE_LENGTH,
    CONVERTER_OPEN, CONVERTER_OPEN_FOLDER;

// Product strings -----------------------------------------------------------------------------

// "Varnett" built in; "Quillory" after every language load. Window titles, message-box
// captions, the product name inside texts.
extern QString ProductName;
extern const QString ProgramVersion;      // "2.15"
extern const QString WizardTemplateName;  // "Wizard": the new-slideshow wizard's slide template

// The product site's base address, ending with "/" (a setting; a reserved placeholder by
// default). The page addresses below are formed from it at every language load.
extern QString WebSiteAddress;
extern const QString DefaultWebSiteAddress;  // "https://www.example.com/"
extern QString HomePageAddress;              // base
extern QString UpdateFileAddress;            // base + "updates_unicode.txt"
extern QString SupportPageAddress;           // base + "support.php"
extern QString SuggestionPageAddress;        // base + "support.php"
extern QString SamplesPageAddress;           // base + "samples.php"
extern QString CodecsPageAddress;            // base + "codecs.php"
extern QString HelpPageAddress;              // base + "help.php"
extern QString DownloadPageAddress;          // base + "download.php"
extern QString FaceZoomHelpAddress;          // base + "face-zoom-effect.php"

// Shared folders ------------------------------------------------------------------------------

// The shared Videos, Documents, Pictures and Music folders (the desktop's XDG folders), read
// once at start-up; an entry is empty when the system has no such folder. No trailing "/".
extern std::array<QString, 4> ShellFolderPaths;
// The names under which the folder tree shows them, same order: SHELL_VIDEO, SHELL_DOC,
// SHELL_IMAGES, SHELL_MUSIC as currently loaded.
QStringList ShellFolderNames();
// Fills ShellFolderPaths; the module's initialization calls it once.
void ReadShellFolders();

// Loading ------------------------------------------------------------------------------------

// ReadLangString of the three, with every product phrase replaced by the current ProductName.
QString LoadCaption(const QString& section, const QString& key, const QString& defaultValue);
// ProductName becomes "Quillory", the page addresses are formed, every text of the table is
// reloaded from the current language file (a key the file lacks keeps the text's current
// value), and the caption macros are refreshed.
void LoadAllCaptions();
// Makes language Number (0 English ... 7 Czech) current and reloads every text. A missing file
// is no error: the texts keep their current values.
void ReloadLanguage(int number);

// The start-up state: no language file, every text its built-in text, ProductName "Varnett",
// WebSiteAddress its default. The module's initialization runs it.
void RestoreBuiltInTexts();

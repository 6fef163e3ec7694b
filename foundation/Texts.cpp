/*
 * Holds the interface texts, the product name, the site's page addresses and the shared folder
 * paths as global strings, and switches the texts between languages. One macro table is expanded
 * twice, first into the string variables and then into rows that pair each variable with its
 * section, key and built-in text, so the routines here can loop over the rows instead of naming
 * variables. Static initialization fills everything with built-in values. ReloadLanguage then
 * loads a language file and runs every row through LoadCaption, while RestoreBuiltInTexts goes
 * back to the built-in state.
 */
#include "foundation/Texts.h"

#include <QFileInfo>

#include "foundation/CaptionMacros.h"
#include "foundation/Localization.h"
#include "platform/core/AppPaths.h"
#include "platform/ui/UiService.h"

// The table: section, key, built-in text, in load order. A key that is not a C++ name
// ("AboutForm.Label9.Caption") names a text whose dots are underscores.
#define VARNETT_INTERFACE_TEXTS(X, XK)                                                                                                                                                                            \
  X("SHELL", SHELL_VIDEO, "Видео")                                                                                                                                                                                \
  X("SHELL", SHELL_DOC, "Документы")                                                                                                                                                                              \
  X("SHELL", SHELL_IMAGES, "Изображения")                                                                                                                                                                         \
  X("SHELL", SHELL_MUSIC, "Музыка")                                                                                                                                                                               \
  X("Captions", CAPTION_CLOSE, "Закрыть")                                                                                                                                                                         \
  X("Captions", CAPTION_DURATION_MUSIC, "Общая длительность музыки: ")                                                                                                                                            \
  X("Captions", CAPTION_DURATION_SHOW, "Длительность слайд-шоу: ")                                                                                                                                                \
  X("Captions", CAPTION_DEFAULT_ICON, "(Иконка по умолчанию)")                                                                                                                                                    \
  X("Captions", CAPTION_SLIDE_NUM, "Слайд №")                                                                                                                                                                     \
  X("Captions", CAPTION_HIDE_AUTOTEXT, "Скрыть авто-текст")                                                                                                                                                       \
  X("Captions", CAPTION_SHOW_AUTOTEXT, "Показывать авто-текст")                                                                                                                                                   \
  X("Captions", CAPTION_SCREEN_PROPORTION, "  (пропорции экрана Вашего ПК)")                                                                                                                                      \
  X("Captions", CAPTION_MUSIC_FILE, "Музыкальный файл")                                                                                                                                                           \
  X("Captions", CAPTION_DURATION, "Длительность")                                                                                                                                                                 \
  X("Captions", CAPTION_STATUS_SLIDE, "Слайд: %d из %d")                                                                                                                                                          \
  X("Captions", CAPTION_COUNT_NULL, "Добавьте слайды в проект...")                                                                                                                                                \
  X("Captions", CAPTION_SCREENS, "Экраны")                                                                                                                                                                        \
  X("Captions", CAPTION_TEMP_MY, "Моя заставка")                                                                                                                                                                  \
  X("Captions", CAPTION_TEXT_DEF, "Текст надписи")                                                                                                                                                                \
  X("Captions", CAPTION_EDIT_TEMP, "Редактирование заставки")                                                                                                                                                     \
  X("Captions", CAPTION_SIZE, "Размер")                                                                                                                                                                           \
  X("Captions", CAPTION_QUALITY, "Качество")                                                                                                                                                                      \
  X("Captions", CAPTION_NO_DVD_QUALITY, "Недостаточно для DVD")                                                                                                                                                   \
  X("Captions", CAPTION_FAVORITES_NAME, "Имя")                                                                                                                                                                    \
  X("Captions", CAPTION_FAVORITES_PATH, "Расположение")                                                                                                                                                           \
  X("Captions", CAPTION_DEF_PROJECT_NAME, "Проект1")                                                                                                                                                              \
  X("Captions", CAPTION_CANCEL, "Отмена")                                                                                                                                                                         \
  X("Captions", CAPTION_EXIF_COMMENT_DEF, "Комментарий Exif")                                                                                                                                                     \
  X("Captions", CAPTION_EXIF_DESCRIP_DEF, "Описание Exif")                                                                                                                                                        \
  X("Captions", CAPTION_VNP_FILTER, "Файлы проектов (*.vnp)")                                                                                                                                                     \
  X("Captions", CAPTION_ALL_FILTER, "Все файлы (*.*)")                                                                                                                                                            \
  X("Captions", CAPTION_EXE_FILTER, "Исполняемый файл (*.exe)")                                                                                                                                                   \
  X("Captions", CAPTION_SCR_FILTER, "Экранная заставка (*.scr)")                                                                                                                                                  \
  X("Captions", CAPTION_IMG_FILTER,                                                                                                                                                                               \
    "Все изображения и фото "                                                                                                                                                                  \
    "(*.jpg;*.jpeg;*.tif;*.gif;*.pcx;*.bmp;*.ico;*.cur;*.png;*.dcm;*.wmf;*.emf;*.tga;*.pxm;*.wbmp;*.jp2;*.j2k;*.dcx;*"                                                                                            \
    ".crw;*.psd;*.iev;*.lyr;*.all)")                                                                                                                                                                              \
  X("Captions", CAPTION_MUS_FILTER, "Музыкальный файлы (*.mp3; *.wma; *.wav)")                                                                                                                                    \
  X("Captions", CAPTION_IMG_2_FILTER, "Файлы изображений (*.jpg; *.gif; *.png; *.bmp)")                                                                                                                           \
  X("Captions", CAPTION_ICO_FILTER, "Файлы иконок (*.ico)")                                                                                                                                                       \
  XK("AboutForm", AboutForm_Label9_Caption, "AboutForm.Label9.Caption", "Техническая поддержка")                                                                                                                  \
  X("VERSION235", CAPTION_EXCEPTION_1,                                                                                                                                                                            \
    "В процессе работы программы обнаружена ошибка. Просьба сообщить о ней в службу поддержки.")                                                                                                                  \
  X("VERSION235", CAPTION_EXCEPTION_2, "Пожалуйста, скопируйте и отправьте сообщение:")                                                                                                                           \
  X("VERSION300", CAPTION_EDIT_ADD_IMAGE, "Добавить")                                                                                                                                                             \
  X("VERSION300", CAPTION_EDIT_REP_IMAGE, "Заменить")                                                                                                                                                             \
  X("VERSION300", CAPTION_PARAMS, "Параметры")                                                                                                                                                                    \
  X("VERSION300", CAPTION_DYNAMIC, "Динамика")                                                                                                                                                                    \
  X("VERSION300", CAPTION_DELAY_EFFECT, "Длительность перехода:")                                                                                                                                                 \
  X("VERSION300", CAPTION_EDIT_ADD_IMAGE_HINT, "Добавить фото")                                                                                                                                                   \
  X("VERSION300", CAPTION_EDIT_REP_IMAGE_HINT, "Заменить фото")                                                                                                                                                   \
  X("VERSION300", CAPTION_WIZ_NEXT, "Далее")                                                                                                                                                                      \
  X("VERSION300", CAPTION_WIZ_BACK, "Назад")                                                                                                                                                                      \
  X("VERSION300", CAPTION_WIZ_FINISH, "Готово")                                                                                                                                                                   \
  X("VERSION300", CAPTION_WIZ_PAGE_1, "Выберите шаблон для слайд-шоу")                                                                                                                                            \
  X("VERSION300", CAPTION_WIZ_PAGE_2, "Выберите фотографии")                                                                                                                                                      \
  X("VERSION300", CAPTION_WIZ_PAGE_3, "Выберите фоновую музыку")                                                                                                                                                  \
  X("VERSION300", CAPTION_EMPTY, "Пусто")                                                                                                                                                                         \
  X("VERSION300", CAPTION_WIZ_NAME, "Имя:")                                                                                                                                                                       \
  X("VERSION300", CAPTION_WIZ_INFOSTR1, "Темп:")                                                                                                                                                                  \
  X("VERSION300", CAPTION_WIZ_INFOSTR2, "Эффекты:")                                                                                                                                                               \
  XK("EditSlideForm", EditSlideForm_SaveButton_Caption, "EditSlideForm.SaveButton.Caption", "Сохранить")                                                                                                          \
  XK("SettingsForm", SettingsForm_Button1_Caption, "SettingsForm.Button1.Caption", "Стандартные")                                                                                                                 \
  X("Messages", MSG_NOT_CHECK_UPDATES, "Не удалось проверить обновления...")                                                                                                                                      \
  X("Messages", MSG_NONE_NEW_VERSION, "Вы используете самую последнюю версию.")                                                                                                                                   \
  X("Messages", MSG_NOT_OPEN_MUSIC, "Невозможно открыть музыкальный файл!")                                                                                                                                       \
  X("Messages", MSG_REPLAY_SHOW, "Начать просмотр заново?")                                                                                                                                                       \
  X("Messages", MSG_ICON_NOT_FOUND, "Указанную иконку не удается открыть!")                                                                                                                                       \
  X("Messages", MSG_CLEAR_MUSIC, "Очистить список музыки?")                                                                                                                                                       \
  X("Messages", MSG_MUSIC_SYNC_TEXT_1,                                                                                                                                                                            \
    "Данная функция позволяет синхронизировать Ваше слайд-шоу с музыкой. В результате длительность каждого слайда " \
    "будет выставлена в соответствии с продолжительностью музыки.")                                                                                                                                               \
  X("Messages", MSG_MUSIC_SYNC_TEXT_2, "Продолжить?")                                                                                                                                                             \
  X("Messages", MSG_PATH_NOT_FOUND, "Указанная папка не найдена.")                                                                                                                                                \
  X("Messages", MSG_PROJECT_CHANGE, "Файл проекта был изменен. Сохранить его?")                                                                                                                                   \
  X("Messages", MSG_FILE_NOT_FOUND, "Файл не найден или не может быть открыт!")                                                                                                                                   \
  X("Messages", MSG_DEL_ALL_SLIDES, "Вы уверены, что хотите удалить все слайды?")                                                                                                                                 \
  X("Messages", MSG_APPLY_THEME,                                                                                                                                                                                  \
    "Данная тема оформления поддерживает не все эффекты перехода, при применении они будут заменены. Продолжить?")                                                                                                \
  X("Messages", MSG_DELETE_TEMPLATE_1, "Вы действительно хотите удалить данную заставку из коллекции?")                                                                                                           \
  X("Messages", MSG_DELETE_TEMPLATE_2,                                                                                                                                                                            \
    "После удаления заставка будет некорректно отображаться в ранее сохраненных проектах.")                                                                                                                       \
  X("Messages", MSG_NOT_FOUND_VNPEXE, "Не найден файл для создания видео! Требуется переустановка программы!")                                                                                                    \
  X("Messages", MSG_SAVE_PROJECT, "Проект необходимо сохранить перед созданием видео. Сохранить его сейчас?")                                                                                                     \
  X("Messages", MSG_FILE_INVALIDE_CHAR, "Имя файла не должно содержать следующих знаков: \" \\ | / * ? < > ")                                                                                                     \
  X("Messages", MSG_TEMP_REPLACE, "Заставка с таким именем уже существует, заменить её?")                                                                                                                         \
  X("Messages", MSG_TEMP_DEFAULT, "Данная заставка используется программой, введите другое имя.")                                                                                                                 \
  X("Messages", MSG_EDIT_AUTOTEXT_1, "Выделенный текст является авто-текстом, преобразовать его в обычный?")                                                                                                      \
  X("Messages", MSG_EDIT_AUTOTEXT_2, "(Редактирование авто-текста: Меню > Проект > Авто-текст)")                                                                                                                  \
  X("Messages", MSG_DEL_IMG_SLIDE, "Удалить фото со слайда?")                                                                                                                                                     \
  X("Messages", MSG_SLIDE_CHANGE, "Сохранить изменения?")                                                                                                                                                         \
  X("Messages", MSG_TEXTURE_NO_LOAD, "Невозможно открыть файл изображения!")                                                                                                                                      \
  X("Messages", MSG_TEMP_SAVE, "Слайд успешно сохранен как заставка.")                                                                                                                                            \
  X("Messages", MSG_TEMP_NO_LOAD1, "Не удается загрузить данную заставку, возможно он удален.")                                                                                                                   \
  X("Messages", MSG_TEMP_NO_LOAD2, "Не удалось загрузить пустую заставку, создание невозможно.")                                                                                                                  \
  X("Messages", MSG_NOT_FIND_APP_DATA, "Не удалось найти папку Application Data для создания списка заставок.")                                                                                                   \
  X("Messages", MSG_NOT_READ_TEMP, "Невозможно прочитать файл заставки.")                                                                                                                                         \
  X("Messages", MSG_NOT_DIR_TEMP, "Не удается создать папку для заставки.")                                                                                                                                       \
  X("Messages", MSG_NOT_FILE_TEMP, "Не удается создать файл для заставки.")                                                                                                                                       \
  X("Messages", MSG_NOT_THUMB_TEMP, "Не удается создать папку для заставки...")                                                                                                                                   \
  X("Messages", MSG_UPDATE_ICON, "Невозможно сменить иконку.")                                                                                                                                                    \
  X("Messages", MSG_NOT_SAVE_FILE, "Невозможно сохранить в указанный файл.")                                                                                                                                      \
  X("Messages", MSG_ERROR_READ, "Ошибка при чтении файла.")                                                                                                                                                       \
  X("Messages", MSG_ERROR_WRITE, "Ошибка при записи файла.")                                                                                                                                                      \
  X("Messages", MSG_NOT_FOUND_IMAGE_1, "Не удалось открыть файл изображения.")                                                                                                                                    \
  X("Messages", MSG_NOT_FOUND_IMAGE_3, "Возможно он был переименован,")                                                                                                                                           \
  X("Messages", MSG_NOT_FOUND_IMAGE_4, "перемещен или удален.")                                                                                                                                                   \
  X("Messages", MSG_BAD_PROJECT_FORMAT, "Файл проекта имеет неверный формат.")                                                                                                                                    \
  X("Messages", MSG_NOT_LOAD_THEME, "Невозможно загрузить тему оформления!")                                                                                                                                      \
  X("Messages", MSG_ABORT_LOAD_PROJECT, "Загрузка проекта отменена.")                                                                                                                                             \
  X("Messages", MSG_NOT_WRITE_FAVORITES, "Не удается сохранить список избранных папок!")                                                                                                                          \
  X("Messages", MSG_NOT_READ_FAVORITES, "Не удается прочитать список избранных папок!")                                                                                                                           \
  X("VERSION271", MSG_NOT_ADD_FILES, "Некоторые файлы не добавлены, возможно они имеют неверный формат.")                                                                                                         \
  X("VERSION300", MSG_EDIT_EFFECTS, "Применить данные эффекты ко всему проекту после сохранения слайда?")                                                                                                         \
  X("VERSION300", MSG_EMPTY_FOLDER, "В указанной папке не найдено файлов изображений.")                                                                                                                           \
  X("VERSION300", MSG_CLEAR, "Очистить текущий список файлов?")                                                                                                                                                   \
  X("VERSION300", MSG_WIZ_ERR_COUNT, "В шаблоне указано неверное кол-во слайдов, загрузка невозможна.")                                                                                                           \
  X("VERSION425", CAPTION_TOTAL_SLIDES, "Всего слайдов %d")                                                                                                                                                       \
  X("VERSION425", CAPTION_PLAY, "Воспроизвести")                                                                                                                                                                  \
  X("VERSION425", CAPTION_PAUSE, "Пауза")                                                                                                                                                                         \
  X("VERSION425", CAPTION_STRETCH_1, "Уместить фото")                                                                                                                                                             \
  X("VERSION425", CAPTION_STRETCH_2, "На весь экран")                                                                                                                                                             \
  X("VERSION425", CAPTION_STRETCH_1_HINT, "Уместить все фото на экране")                                                                                                                                          \
  X("VERSION425", CAPTION_STRETCH_2_HINT, "Растянуть фото на весь экран")                                                                                                                                         \
  X("VERSION425", CAPTION_SETTINGS_1, "Основные настройки слайд-шоу")                                                                                                                                             \
  X("VERSION425", CAPTION_SETTINGS_2, "Музыка слайд-шоу")                                                                                                                                                         \
  X("VERSION425", CAPTION_SETTINGS_3, "Эффекты для слайдов")                                                                                                                                                      \
  X("VERSION425", CAPTION_SETTINGS_4, "Добавление текста на все слайды")                                                                                                                                          \
  X("VERSION425", CAPTION_SETTINGS_5, "Настройки EXE слайд-шоу")                                                                                                                                                  \
  X("VERSION425", CAPTION_PREV_SLIDE, "Предыдущий слайд")                                                                                                                                                         \
  X("VERSION425", CAPTION_NEXT_SLIDE, "Следующий слайд")                                                                                                                                                          \
  X("VERSION425", MSG_QUE_DELETE_MUSIC, "Удалить выбранный трек из музыки?")                                                                                                                                      \
  X("VERSION425", MSG_QUE_CLEAR_APP_SETTINS,                                                                                                                                                                      \
    "Все настройки программы и пользовательские шаблоны будут удалены. Продолжить?")                                                                                                                              \
  X("VERSION425", MSG_INF_CLEAR_APP_OK, "Настройки Varnett успешно сброшены, нажмите OK для перезапуска программы.")                                                                                              \
  X("VERSION425", MSG_INF_CLEAR_APP_FAIL, "Не удалось сбросить все настройки программы.")                                                                                                                         \
  X("VERSION425", MSG_ERR_SLIDE_LOADER,                                                                                                                                                                           \
    "Не удается загрузить слайд-шоу, возможно установлены неверные параметры.\r\nСодержимое сообщения:")                                                                                                          \
  X("VERSION425", MSG_QUE_AUTO_TEXT, "Добавить авто-текст на все слайды?")                                                                                                                                        \
  X("VERSION425", MSG_QUE_RANDOM_TRANSITIONS, "Заменить текущие переходы на случайные?")                                                                                                                          \
  X("VERSION425", MSG_ERR_RANDROM_EFFECTS,                                                                                                                                                                        \
    "Не удалось загрузить файл с пресетами. Возможно он был удален, перемещен или имеет неверный формат.")                                                                                                        \
  X("VERSION425", MSG_QUE_RANDOM_EFFECTS, "Установить случайные эффекты для всех слайдов?")                                                                                                                       \
  X("VERSION425", MSG_QUE_DELETE_FILE, "Переместить \"%s\" в корзину?")                                                                                                                                           \
  X("VERSION515", MSG_EDIT_NOTLOAD_OPENGL, "Не удалось загрузить сцену для просмотра эффектов.")                                                                                                                  \
  X("VERSION515", CAPTION_WIZ_PAGE_01, "Выберите тип слайд-шоу")                                                                                                                                                  \
  X("VERSION515", CAPTION_WIZ_PAGE_02, "Титульный слайд")                                                                                                                                                         \
  X("VERSION515", CAPTION_WIZ_PAGE_03, "Финальный слайд")                                                                                                                                                         \
  X("VERSION515", CAPTION_WIZ_PAGE_06, "Дополнительные параметры слайд-шоу")                                                                                                                                      \
  X("VERSION515", CAPTION_STRETCH_3, "Приближение лиц")                                                                                                                                                           \
  X("VERSION515", CAPTION_STRETCH_3_HINT, "Эффект приближения лиц")                                                                                                                                               \
  X("VERSION515", DEF_SLIDE_TITLE1, "Название слайд-шоу")                                                                                                                                                         \
  X("VERSION515", DEF_SLIDE_SUBTITLE1, "Описание слайд-шоу")                                                                                                                                                      \
  X("VERSION515", DEF_SLIDE_TITLE_TITLE, "Титульный слайд")                                                                                                                                                       \
  X("VERSION515", DEF_SLIDE_TITLE_FINAL, "Финальный слайд")                                                                                                                                                       \
  X("VERSION515", DEF_SLIDE_SUBTITLE_TITLE, "Титульный подзаголовок")                                                                                                                                             \
  X("VERSION515", DEF_SLIDE_SUBTITLE_FINAL, "Финальный подзаголовок")                                                                                                                                             \
  X("VERSION515", DIR_SELECT_PHOTOS_LBL, "Выберите папку с фотографиями:")                                                                                                                                        \
  X("VERSION515", CAPTION_WIZ_FORM, "Мастер слайд-шоу")                                                                                                                                                           \
  X("Player", PLAYER_PASSWORD_PROMPT, "Введите пароль для просмотра слайд-шоу:")                                                                                                                                  \
  X("Player", PLAYER_PASSWORD_WRONG, "Неверный пароль.")                                                                                                                                                          \
  X("Notices", MSG_NO_SOUND_OUTPUT,                                                                                                                                                                               \
    "Вывод звука недоступен: музыку сейчас нельзя прослушать. Она остаётся в проекте и попадёт в видео.")                                                                                                         \
  X("Notices", MSG_CAPTION_CLIPPED, "Надпись слишком длинная и показана не целиком.")                                                                                                                             \
  X("Files", MSG_PROJECT_DAMAGED, "Файл проекта повреждён: документ обрывается, не дойдя до конца. Проект не открыт.")                                                                                            \
  X("Files", MSG_FILE_TOO_LARGE, "Файл слишком большой, чтобы его открыть.")                                                                                                                                      \
  X("Files", MSG_NOT_REGULAR_FILE, "Это не обычный файл (папка, устройство или канал).")                                                                                                                          \
  X("Files", MSG_OUT_OF_MEMORY, "Недостаточно памяти, чтобы открыть файл.")                                                                                                                                       \
  X("Files", MSG_NO_SPACE_LEFT, "На диске нет свободного места.")                                                                                                                                                 \
  X("Files", MSG_NO_WRITE_ACCESS, "Нет прав на запись в эту папку или файл.")                                                                                                                                     \
  X("Files", MSG_MISSING_MEDIA,                                                                                                                                                                                   \
    "Эти файлы проекта не найдены, в слайд-шоу их не будет:\r\n%s\r\nПродолжить создание слайд-шоу?")                                                                                                             \
  X("Converter", CONVERTER_PROGRESS_LEFT, "%1% - осталось %2")                                                                                                                                                    \
  X("Converter", CONVERTER_REPLACE, "Файл \"%1\" уже существует. Заменить его?")                                                                                                                                  \
  X("Converter", CONVERTER_MP4_FILTER, "Видео MP4 (*.mp4)")                                                                                                                                                       \
  X("Converter", CONVERTER_DVD_FILTER, "Видео MPEG-2 для DVD (*.mpg)")                                                                                                                                            \
  X("Converter", CONVERTER_FAILED, "Не удалось создать видео.")                                                                                                                                                   \
  X("Converter", CONVERTER_NO_PROJECT, "Проект \"%1\" не найден.")                                                                                                                                                \
  X("Converter", CONVERTER_OWN_PROJECT, "Видео не может заменить собственный проект.")                                                                                                                            \
  X("Converter", CONVERTER_DONE, "Видео готово.")                                                                                                                                                                 \
  X("Converter", CONVERTER_DONE_FILE, "Файл: %1")                                                                                                                                                                 \
  X("Converter", CONVERTER_DONE_LENGTH, "Длительность: %1")                                                                                                                                                       \
  X("Converter", CONVERTER_OPEN, "Открыть")                                                                                                                                                                       \
  X("Converter", CONVERTER_OPEN_FOLDER, "Открыть папку")

// Turns a table row into the definition of one empty global QString and ignores the row's section
// and text. The semicolon belongs to the macro because the table puts nothing between its rows;
// without it the expanded definitions would run together. The text itself arrives later, when
// SetBuiltInTexts assigns it through the row's pointer.
#define VARNETT_DEFINE_TEXT(section, name, builtIn) QString name;
// The form for rows with an explicit key. The key is dropped here as well, since a dotted key
// cannot be a C++ identifier; the variable takes the underscore name, for example
// AboutForm_Label9_Caption.
#define VARNETT_DEFINE_TEXT_K(section, name, key, builtIn) QString name;
// Expands the table at global scope, outside the unnamed namespace, so the variables have external
// linkage and other files can use them by name. It has to stand before the row array, which takes
// the address of each variable. A new text therefore needs just one new table row here to get both
// its variable and its entry.
VARNETT_INTERFACE_TEXTS(VARNETT_DEFINE_TEXT, VARNETT_DEFINE_TEXT_K)

namespace {
// Builds one row from the same arguments. The empty u"" joins with the plain literal beside it and
// makes the whole a UTF-16 literal, even when a long text is split into several pieces. #name
// makes the variable's own name the lookup key, so the first row becomes "SHELL", "SHELL_VIDEO",
// its text and &SHELL_VIDEO. Renaming a variable thus also changes the key that is looked up in
// the language file, and existing translations of it would no longer be found.
#define VARNETT_TEXT_ROW(section, name, builtIn) {u"" section, u"" #name, u"" builtIn, &name},
// Here the key comes from the table instead of the variable name: "AboutForm.Label9.Caption" is
// looked up, and the result goes to AboutForm_Label9_Caption. Such a variable can be renamed
// without touching the language files, as long as its key stays the same.
#define VARNETT_TEXT_ROW_K(section, name, key, builtIn) {u"" section, u"" key, u"" builtIn, &name},
// The rows hold only pointers to literals and addresses of globals, so constinit can demand that
// the array be complete before any run-time initialization starts. A row that needed code to run
// would fail to compile. This covers the rows alone: the strings they point to stay empty until
// SetBuiltInTexts has run. The array keeps the table's order, which is also the order in which the
// texts are loaded.
constinit const TTextEntry kInterfaceTexts[] = {VARNETT_INTERFACE_TEXTS(VARNETT_TEXT_ROW, VARNETT_TEXT_ROW_K)};
// Fixes the number of rows at compile time, so a row lost or doubled while editing the long table
// stops the build. When a text is added or removed on purpose, this number has to change with it.
static_assert(std::size(kInterfaceTexts) == 171);
}  // namespace

// The span refers to the static array, so it stays valid for the whole run and nothing is copied
// or owned by the caller. The rows are const, but the pointer in each leads to a writable string:
// reading through it gives the text in the current language, while BuiltIn stays the same whatever
// language is loaded.
std::span<const TTextEntry> InterfaceTextTable() { return kInterfaceTexts; }

// Finds the row by the address of the argument, not by its content, so the caller must pass the
// global variable itself. BuiltInText(CAPTION_CLOSE) gives the built-in caption even after another
// language has replaced the current one. A copy of CAPTION_CLOSE, or an element of the list from
// ShellFolderNames, matches no row although the characters are the same. Comparing contents would
// fail as soon as a translation was loaded, and could not tell apart rows with equal texts such as
// CAPTION_WIZ_PAGE_02 and DEF_SLIDE_TITLE_TITLE.
QString BuiltInText(const QString& Text) {
  for (const TTextEntry& E : kInterfaceTexts)
    if (E.Text == &Text) return QString::fromUtf16(E.BuiltIn);
  // A null string means that the argument is not a table variable. ProductName and the page
  // addresses end here too, because they are kept outside the table.
  return QString();
}

// The name shown to the user, set from one of two sources: the built-in name in SetBuiltInTexts or
// InternationalProductName in LoadAllCaptions. LoadCaption puts it into the loaded texts, so it
// must be set before they are read. Both places also pass it to SetUiProductName; code that
// changes it elsewhere has to do the same to keep the two equal.
QString ProductName;
const QString ProgramVersion = QStringLiteral("2.15");
const QString WizardTemplateName = QStringLiteral("Wizard");

// Must end with a slash, because FormPageAddresses appends bare file names such as "support.php"
// without a separator. It must also stay above the initialization at the end of the unnamed
// namespace below, which copies it into WebSiteAddress.
const QString DefaultWebSiteAddress = QStringLiteral("https://www.example.com/");
// The base from which the page addresses below are formed. They are separate strings and do not
// follow a change by themselves: after a new value is assigned here, they stay as they were until
// FormPageAddresses runs again. LoadAllCaptions re-forms them from whatever this holds at that
// time, while SetBuiltInTexts first puts the default back.
QString WebSiteAddress;
// This and the page addresses after it are derived values. A value assigned to one of them
// directly lasts only until the next language load or restore, which overwrites them all.
QString HomePageAddress;
QString UpdateFileAddress;
QString SupportPageAddress;
QString SuggestionPageAddress;
QString SamplesPageAddress;
QString CodecsPageAddress;
QString HelpPageAddress;
QString DownloadPageAddress;
QString FaceZoomHelpAddress;

// The slots are video, documents, pictures and music, the same order as the captions from
// ShellFolderNames, so index i in one belongs to index i in the other. An empty string means that
// the folder is not available; a reader has to skip that slot but keep the index. The paths have
// no trailing slash, except for the root folder itself.
std::array<QString, 4> ShellFolderPaths;

namespace {
// Separate from RegistryProductName although both hold the same word, so the displayed name can
// change without moving the settings to another key. A constant in this file is also sure to be
// constructed before the initialization below uses it, because variables of one file are
// initialized from top to bottom. Between files no such order is promised.
const QString kBuiltInProductName = QStringLiteral("Varnett");

// Rewrites every page address from WebSiteAddress by plain joining, with no check of the result.
// With an empty base the home page would be empty and the others would shrink to bare file names.
// It can be called repeatedly, since it always starts from the base and never from an earlier
// result.
void FormPageAddresses() {
  HomePageAddress = WebSiteAddress;
  UpdateFileAddress = WebSiteAddress + QStringLiteral("updates_unicode.txt");
  SupportPageAddress = WebSiteAddress + QStringLiteral("support.php");
  // Suggestions lead to the same page as support. The variable is still separate, so its users
  // need no change if the two pages are ever split.
  SuggestionPageAddress = WebSiteAddress + QStringLiteral("support.php");
  SamplesPageAddress = WebSiteAddress + QStringLiteral("samples.php");
  CodecsPageAddress = WebSiteAddress + QStringLiteral("codecs.php");
  HelpPageAddress = WebSiteAddress + QStringLiteral("help.php");
  DownloadPageAddress = WebSiteAddress + QStringLiteral("download.php");
  FaceZoomHelpAddress = WebSiteAddress + QStringLiteral("face-zoom-effect.php");
}

// Puts the texts, product name and addresses into their state without a language file. It runs
// once during static initialization and again from RestoreBuiltInTexts, so it must not count on
// being the first call. In the first run main has normally not started and no application object
// exists yet, so code added here has to work without one. The shared folder paths do not depend on
// the language and are left alone.
void SetBuiltInTexts() {
  // The loaded language file and its name are dropped together, so the name never refers to a file
  // that is no longer held.
  LanguageIni.reset();
  LanguageFileName.clear();
  // Assigns every row, whatever it held before. This also resets the fallbacks: LoadAllCaptions
  // uses the current texts as defaults, so after this loop the next language load falls back to
  // the built-in texts and not to those of the previous language. The literals end with a zero,
  // which is how fromUtf16 finds their length. LoadCaption is not involved, so ProductPhrase is
  // not replaced in these texts.
  for (const TTextEntry& e : kInterfaceTexts) *e.Text = QString::fromUtf16(e.BuiltIn);
  // Goes back to the built-in name even if a language load has since put InternationalProductName
  // here.
  ProductName = kBuiltInProductName;
  SetUiProductName(ProductName);
  // The base has to be reset before the pages are formed from it in the next step; in the opposite
  // order they would keep the previous site.
  WebSiteAddress = DefaultWebSiteAddress;
  FormPageAddresses();
}

// The module's initialization: everything in this file is defined above, so it is ready.
[[maybe_unused]] const bool g_initialized = (SetBuiltInTexts(), ReadShellFolders(), true);
}  // namespace

// The full way back to the built-in language. Besides what SetBuiltInTexts does, it empties the
// caption macro lists, which the start-up run leaves untouched. Calling it before ReloadLanguage
// makes the new language start from built-in fallbacks; ReloadLanguage does not do this by itself.
void RestoreBuiltInTexts() {
  SetBuiltInTexts();
  // Both lists are emptied together, so no macro name is left without its caption or the reverse.
  // They are not set up again here: InitCaptionMacros is called only at the end of
  // LoadAllCaptions.
  MacroNames.clear();
  MacroCaptions.clear();
}

// Builds a new list from the current texts on each call, so a list kept from before a language
// change still shows the old language and has to be fetched again. The order must match
// ShellFolderPaths, because the two are paired by index alone. Reordering one without the other
// would put, for example, the music caption on the pictures folder.
QStringList ShellFolderNames() { return {SHELL_VIDEO, SHELL_DOC, SHELL_IMAGES, SHELL_MUSIC}; }

// Fills all four slots afresh, clearing those whose folder is not available, so a repeated call
// also picks up folders that have appeared or gone since. It is called once during static
// initialization; a language change does not call it. Its local table of folder ids must keep the
// order of ShellFolderPaths, since the loop uses one index for both.
void ReadShellFolders() {
  // The machine's shared folders are the desktop's XDG folders here; a folder the system
  // names but that does not exist counts as not given.
  static constexpr int kFolders[4] = {CSIDL_COMMON_VIDEO, CSIDL_COMMON_DOCUMENTS, CSIDL_COMMON_PICTURES,
                                      CSIDL_COMMON_MUSIC};
  // The bound has to agree with the sizes of both kFolders and ShellFolderPaths. A fifth folder
  // would need a change in all three places and in ShellFolderNames.
  for (size_t i = 0; i < 4; ++i) {
    // The loop after this removes every trailing slash, so "/srv/Video//" becomes "/srv/Video". It
    // stops at one character to keep the root "/" from turning into an empty string, which would
    // mean that the folder is missing. An empty path skips the loop for the same reason. Paths
    // stored this way can be compared, or joined with a single slash, without regard to how the
    // system spelled them.
    QString path = SpecialFolderLocation(kFolders[i]);
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    // isDir is true for a link that leads to a folder and false for an ordinary file, so a path
    // that names a file is also stored as empty. The check holds only for this moment: a folder
    // deleted later keeps its path here until the next call.
    ShellFolderPaths[i] = (!path.isEmpty() && QFileInfo(path).isDir()) ? path : QString();
  }
}

// Reads one text from the language file and puts the product name into it. It changes no global,
// so it can also be used for texts outside the table. ProductName has to be current when it is
// called, because the name becomes a fixed part of the returned string: a later change of
// ProductName does not reach texts that were loaded earlier.
QString LoadCaption(const QString& section, const QString& key, const QString& defaultValue) {
  // The default goes into the lookup rather than being applied afterwards, so a fallback text
  // passes through the same product name replacement as a translated one.
  QString text = ReadLangString(section, key, defaultValue);
  // Replaces every occurrence, with upper and lower case distinguished, and leaves a text without
  // the phrase unchanged. The work is done on the local string, so the caller's default is not
  // altered. Since the phrase is gone from the result, passing that result back as a default later
  // cannot bring in a different product name.
  text.replace(ProductPhrase, ProductName);
  // Placeholders are returned as they stand and are filled in by whoever shows the text. Their
  // style differs between rows: CAPTION_STATUS_SLIDE has two %d, while CONVERTER_PROGRESS_LEFT has
  // %1 and %2. Nothing here compares a translation with the built-in text, so a language file has
  // to keep the same placeholders as the row it translates.
  return text;
}

// Brings all texts into the language that is loaded now. The order matters: the product name
// first, because LoadCaption inserts it; then the texts; and the caption macros last. The strings
// are plain globals changed one after another without a lock, so no other thread may read them
// meanwhile. Code running between two rows would see a mix of old and new language.
void LoadAllCaptions() {
  // Takes over the name used with language files in place of the built-in one. Done after the
  // loop, it would leave the previous name in every text that contains ProductPhrase.
  ProductName = InternationalProductName;
  SetUiProductName(ProductName);
  // WebSiteAddress is not reset here, unlike in SetBuiltInTexts, so a base address set beforehand
  // survives the language load and spreads to all the pages.
  FormPageAddresses();
  // The default is the text the variable holds now, not BuiltIn. After a start or a restore the
  // two are the same; after an earlier load it is the previous language's text, which then stays
  // for a key the new file lacks. The default is passed by reference to the same string that is
  // assigned, which works because LoadCaption returns a string of its own and the assignment comes
  // after it. For the CAPTION_CLOSE row the lookup is section "Captions", key "CAPTION_CLOSE".
  for (const TTextEntry& e : kInterfaceTexts)
    *e.Text = LoadCaption(QString::fromUtf16(e.Section), QString::fromUtf16(e.Key), *e.Text);
  // Runs after the loop so that whatever it takes from the interface texts is already in the new
  // language. Moved to the front, it would still see the previous texts.
  InitCaptionMacros();
}

// Switches the running program to the language with this number, such as one returned by
// GetUserLanguageIndex. The number is passed on without a range check. Only the global strings
// change: captions already copied into windows or lists stay in the old language until their
// owners read the variables again. The function itself does not store the choice as the "Language"
// setting, so a caller that wants it to last has to write it separately.
void ReloadLanguage(int number) {
  // The old file is released before the new one is loaded, so the two are never held together and
  // no lookup during the load can reach the old language.
  LanguageIni.reset();
  LanguageFileName.clear();
  // The file name goes in empty, cleared just above, so afterwards it cannot still hold the
  // previous language's name. The result is not tested: the captions are loaded in any case, with
  // the current texts as defaults for the lookups.
  LanguageIni = LoadLanguageFile(number, LanguageFileName);
  // Has to follow the assignment to LanguageIni. Before it, the lookups would run with no language
  // file in place, because the old one has already been released.
  LoadAllCaptions();
}

#pragma once

#include <QtCore/QString>

class StorageService {
public:
    static constexpr const char* kTempFilePrefix = "zelvo_tmp_";
    // A new empty file "zelvo_tmp_<seconds><random below 100000>.jpg" of mode 0600 in the data
    // folder's private temporary folder (cleared at start); an existing file or link is never
    // reused. Throws std::runtime_error when the file cannot be made. Returns its path.
    static QString createTempFile();
};

class ImagePickerHelper {
public:
    // Picked files are not copies on this platform: nothing is deleted, a warning names the file.
    static void deletePickedTempFile(const QString& path);
};

#pragma once

#include <QtCore/QString>

class StorageService {
public:
    // A new empty file "zelvo_tmp_<seconds><random below 100000>.jpg" in the temporary folder,
    // creating missing folders; an existing file is never reused. Throws std::runtime_error
    // when the file cannot be made. Returns its path.
    static QString createTempFile();
};

class ImagePickerHelper {
public:
    // Picked files are not copies on this platform: nothing is deleted, a warning names the file.
    static void deletePickedTempFile(const QString& path);
};

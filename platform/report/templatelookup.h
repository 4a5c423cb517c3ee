#pragma once

#include <QString>

// Templates and pictures named as Windows did: either separator and any letter case. Names are written
// "raporlar\servisgirisfisi.fr3", "raporlar/Stokhareketleri.fr3" or with the program folder in front.
namespace TemplateLookup {
// The existing file a path stands for, matched part by part without regard to case (Turkish letters
// folded) when the exact path does not exist; empty when there is none. Relative paths start in the
// program folder.
QString resolve(const QString& path);
// The path a template name stands for before the case is matched: a bare name is looked for in the
// report folder "raporlar/", and ".fr3" is added when the name has no extension.
QString templatePath(const QString& name);
// resolve(templatePath(name)).
QString find(const QString& name);
}

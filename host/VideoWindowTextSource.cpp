#include "host/VideoWindowTextSource.h"

#include "host/LocaleUtil.h"
#include "host/ResStringCache.h"
#include "render/VideoWindowTexts.h"

namespace rivez {

void installVideoWindowTextSource() {
  VideoWindowTextProvider provider;
  provider.getLocaleCode = [] { return LocaleUtil::GetLocaleCode(); };
  provider.isCurrentLocaleRightToLeft = [] { return LocaleUtil::isCurrentLocaleRightToLeft(); };
  provider.getStringsForLocale = [](const std::wstring& locale) {
    const ResStrings strings = ResStringCache::getStringsForLocale(locale);
    return VideoWindowTexts{strings.promptEndCall, strings.yes, strings.no};
  };
  SetVideoWindowTextProvider(provider);
}

}  // namespace rivez

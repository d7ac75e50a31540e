// SPDX-License-Identifier: MIT
// Linked as quendal.com is, with a section that its linker script does not
// place: the link must refuse it rather than put it anywhere.

[[gnu::section(".probe"), gnu::used]] const char mark[] = "probe";

int main()
{
    return mark[0];
}

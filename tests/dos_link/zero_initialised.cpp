// SPDX-License-Identifier: MIT
// Linked as quendal.com is, with zero-initialised data, which DOS would
// leave as whatever the memory held: the link must refuse it.

int counter;

int main()
{
    return ++counter;
}

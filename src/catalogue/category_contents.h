#pragma once

class DbCommand;
class TTreeViewADO;

// How many articles a category and every category below it hold: the articles that deleting the
// category would leave in no category at all, where no window reaches them. Runs on the command
// it is lent, over the table and columns the tree reads.
int articlesUnderCategory(DbCommand &command, const TTreeViewADO &tree, int categoryId);

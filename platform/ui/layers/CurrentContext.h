#pragma once
// The drawing context that drawing code without a context argument draws into (drawRect, text and
// picture drawing in views). The renderer makes a view's backing context current while its drawRect
// runs; code that draws into a picture of its own pushes that one. Main thread only.

#include <functional>

namespace pf {

class GraphicsContext;

class CurrentContext {
 public:
  // Makes a context when first asked for it; null when it cannot.
  using Maker = std::function<GraphicsContext*()>;

  // The innermost pushed context, or null outside any drawing. A deferred context is made here.
  static GraphicsContext* get();
  static void push(GraphicsContext& context);
  // A context made only if drawing code asks for it: most views hold others and draw nothing
  // themselves, and a picture made for them would be allocated, cleared and searched for nothing.
  static void pushDeferred(Maker make);
  // Extra pops are ignored.
  static void pop();

  // Keeps a context current for a scope.
  class Scope {
   public:
    explicit Scope(GraphicsContext& context) { push(context); }
    explicit Scope(Maker make) { pushDeferred(std::move(make)); }
    ~Scope() { pop(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
  };
};

}  // namespace pf

#version 330

// The material's colour tints the vertex colour; its alpha is the opacity that the
// transparent effect blends with.
uniform vec4 g_Color;

in vec4 v_Color;

layout(location = 0) out vec4 o_Color;

void main()
{
    o_Color = v_Color * g_Color;
}
